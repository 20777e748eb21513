#pragma once
// The editor's shell resources as data: the menu bar, the keyboard accelerators, the toolbar
// buttons, the status-bar prompts and tool tips, the application's texts and settings keys. The Qt
// frame builds its menus, actions and shortcuts from these tables and from nothing else.

#include <span>

#include "CommandIds.h"

namespace pictoma::shell {

// The application's title, as it ends every frame title and heads every message box.
inline constexpr const char* kAppTitle = "Pictoma";
// The message pane's text while no menu item or button is highlighted.
inline constexpr const char* kIdlePrompt = "press F1 if need help";
// The About box.
inline constexpr const char* kAboutCaption = "About Pictoma";
// The version comes from the build (the project's version, one place for every program).
inline constexpr const char* kAboutVersion = "Pictoma version " PICTOMA_VERSION " ";
inline constexpr const char* kAboutCopyright = "Copyright (C) The Pictoma developers";
// The help file that Topics opens, a name relative to the current directory.
inline constexpr const char* kHelpFile = "readme.txt";
// The width of the status bar's second pane is the width of this text (40 blanks).
inline constexpr const char* kIndicatorWidthText = "                                        ";

// The per-user settings store: the organisation and application names the store is filed under,
// and the recent-file list's section and value names ("File1" .. "File4").
inline constexpr const char* kSettingsOrganization = "Local AppWizard-Generated Applications";
inline constexpr const char* kSettingsApplication = "Pictoma";
inline constexpr const char* kRecentFileSection = "Recent File List";
inline constexpr const char* kRecentFileEntry = "File%1";
inline constexpr int kRecentFileCount = 4;

// The File Open dialog's filters: the document type's own, then every file.
inline constexpr const char* kOpenFilterBmp = "Pictom file(*.bmp)";
inline constexpr const char* kOpenFilterAll = "所有文件 (*.*)";

// The per-user settings of the canvas: its zoom (the cell size in screen pixels).
inline constexpr const char* kZoomSetting = "Canvas/CellSize";
// Whether the canvas shows its grid lines.
inline constexpr const char* kGridSetting = "Canvas/Grid";
// Whether the strip of pictures shows beside the preview (while the document holds several).
inline constexpr const char* kPictureStripSetting = "View/PictureStrip";

// The File menu's placeholder for the recent-file list while the list is empty.
inline constexpr const char* kRecentFilesText = "Recent files";

// One menu item: its command id and text ("\t" separates the shortcut label); id 0 is a separator.
struct MenuItemDef {
    CommandId id;
    const char* text;
};

// One drop-down menu of the menu bar.
struct MenuDef {
    const char* title;
    std::span<const MenuItemDef> items;
};

inline constexpr MenuItemDef kFileMenu[] = {
    {cmd::kFileNew, "New(&N)\tCtrl+N"},
    {cmd::kFileOpen, "Open(&O)...\tCtrl+O"},
    {cmd::kFileImport, "Import Picture...(&I)\tCtrl+I"},
    {cmd::kFileSave, "Save(&S)\tCtrl+S"},
    {cmd::kFileExport, "Export(&E)\tCtrl+T"},
    {0, nullptr},
    {cmd::kFileRecent1, kRecentFilesText},  // greyed until the recent-file list replaces it
    {0, nullptr},
    {cmd::kAppExit, "Exit(&X)"},
};

inline constexpr MenuItemDef kEditMenu[] = {
    {cmd::kEditUndo, "Undo(&U)\tCtrl+Z"},
    {cmd::kEditRedo, "Redo(&O)\tCtrl+Y"},
    {0, nullptr},
    {cmd::kEditCut, "Cut(&X)\tCtrl+X"},
    {cmd::kEditCopy, "Copy(&Y)\tCtrl+C"},
    {cmd::kEditPaste, "Paste(&P)\tCtrl+V"},
    {cmd::kEditClear, "De&lete\tDel"},
    {cmd::kEditInvert, "Invert(&I)"},
    {0, nullptr},
    {cmd::kEditSelectAll, "Select &All\tCtrl+A"},
    {cmd::kEditDeselect, "Deselect(&S)\tCtrl+Shift+A"},
    {0, nullptr},
    {cmd::kEditResize, "Resize(&R)\tCtrl+R"},
    {cmd::kEditCrop, "Crop(&C)\tCtrl+Shift+X"},
    {0, nullptr},
    {cmd::kEditReset, "Reset(&E)\tCtrl+E"},
    {0, nullptr},
    {cmd::kThresholdIncrease, "I&ncrease Threshold"},
    {cmd::kThresholdDecrease, "&Decrease Threshold"},
    {cmd::kThresholdSet, "Set &Threshold"},
};

// Turns, mirrors and scrolls of the whole picture, each exact and one undo step.
inline constexpr MenuItemDef kImageMenu[] = {
    {cmd::kImageRotateClockwise, "Rotate 90\u00B0 &Clockwise\tCtrl+Shift+R"},
    {cmd::kImageRotateCounterClockwise, "Rotate 90\u00B0 C&ounterclockwise\tCtrl+Shift+L"},
    {cmd::kImageRotate180, "Rotate &180\u00B0\tCtrl+Shift+U"},
    {0, nullptr},
    {cmd::kImageFlipHorizontal, "Flip &Horizontal\tCtrl+Shift+H"},
    {cmd::kImageFlipVertical, "Flip &Vertical\tCtrl+Shift+V"},
    {0, nullptr},
    {cmd::kImageScrollLeft, "Scroll &Left\tAlt+Shift+Left"},
    {cmd::kImageScrollRight, "Scroll &Right\tAlt+Shift+Right"},
    {cmd::kImageScrollUp, "Scroll &Up\tAlt+Shift+Up"},
    {cmd::kImageScrollDown, "Scroll &Down\tAlt+Shift+Down"},
    {0, nullptr},
    {cmd::kPictureNew, "&New Picture..."},
    {cmd::kPictureDuplicate, "Du&plicate Picture"},
    {cmd::kPictureDelete, "D&elete Picture"},
    {cmd::kPictureMoveUp, "&Move Picture Up"},
    {cmd::kPictureMoveDown, "Move Picture Do&wn"},
};

inline constexpr MenuItemDef kViewMenu[] = {
    {cmd::kViewToolbar, "Toolbar(&T)"},
    {cmd::kViewStatusBar, "Statusbar(&S)"},
    {cmd::kWindowSplit, "Splite(&P)"},
    {0, nullptr},
    {cmd::kViewZoomIn, "Zoom &In\tCtrl++"},
    {cmd::kViewZoomOut, "Zoom &Out\tCtrl+-"},
    {cmd::kViewActualSize, "&Actual Size\tCtrl+0"},
    {cmd::kViewZoomFit, "Zoom to &Fit\tCtrl+9"},
    {cmd::kViewGrid, "&Grid\tCtrl+G"},
    {cmd::kViewPictureStrip, "&Picture Strip"},
};

inline constexpr MenuItemDef kToolMenu[] = {
    {cmd::kToolPen, "&Pen"},   {cmd::kToolRubber, "&Rubber"},
    {cmd::kToolLine, "&Line"}, {cmd::kToolRectangle, "Rec&tangle"},
    {cmd::kToolFill, "&Fill"}, {cmd::kToolSelect, "&Select"},
    {cmd::kToolText, "Te&xt"},
};

inline constexpr MenuItemDef kHelpMenu[] = {
    {cmd::kAppAbout, "About (&A)..."},
    {cmd::kHelpTopics, "&Topics"},
};

inline constexpr MenuDef kMenuBar[] = {
    {"File(&F)", kFileMenu}, {"Edit(&E)", kEditMenu}, {"Image(&I)", kImageMenu},
    {"View(&V)", kViewMenu}, {"Tool(&T)", kToolMenu}, {"Help(&H)", kHelpMenu},
};

// One keyboard accelerator: the key in the portable text form of a key sequence, and its command.
struct AcceleratorDef {
    const char* key;
    CommandId id;
};

// The whole accelerator table: every key a menu item shows does what the item does. Ctrl+C is the
// clipboard's Copy, as everywhere on the desktop; Crop has Ctrl+Shift+X. Cut and Delete act on the
// canvas selection and do nothing without one.
inline constexpr AcceleratorDef kAccelerators[] = {
    {"Ctrl+N", cmd::kFileNew},
    {"Ctrl+O", cmd::kFileOpen},
    {"Ctrl+S", cmd::kFileSave},
    {"Ctrl+P", cmd::kFilePrint},
    {"Ctrl+Z", cmd::kEditUndo},
    {"Ctrl+X", cmd::kEditCut},
    {"Ctrl+C", cmd::kEditCopy},
    {"Ctrl+V", cmd::kEditPaste},
    {"Alt+Backspace", cmd::kEditUndo},
    {"Shift+Del", cmd::kEditCut},
    {"Ctrl+Ins", cmd::kEditCopy},
    {"Shift+Ins", cmd::kEditPaste},
    {"F6", cmd::kNextPane},
    {"Shift+F6", cmd::kPrevPane},
    {"Shift+F1", cmd::kContextHelp},
    {"F1", cmd::kHelp},
    {"Ctrl+I", cmd::kFileImport},
    {"Ctrl+Y", cmd::kEditRedo},
    {"Ctrl+Shift+Z", cmd::kEditRedo},
    {"Ctrl++", cmd::kViewZoomIn},
    {"Ctrl+=", cmd::kViewZoomIn},
    {"Ctrl+-", cmd::kViewZoomOut},
    {"Ctrl+0", cmd::kViewActualSize},
    {"Ctrl+R", cmd::kEditResize},
    {"Ctrl+E", cmd::kEditReset},
    {"Ctrl+T", cmd::kFileExport},
    {"Ctrl+Shift+X", cmd::kEditCrop},
    {"Ctrl+G", cmd::kViewGrid},
    {"Ctrl+9", cmd::kViewZoomFit},
    {"Ctrl+Shift+R", cmd::kImageRotateClockwise},
    {"Ctrl+Shift+L", cmd::kImageRotateCounterClockwise},
    {"Ctrl+Shift+U", cmd::kImageRotate180},
    {"Ctrl+Shift+H", cmd::kImageFlipHorizontal},
    {"Ctrl+Shift+V", cmd::kImageFlipVertical},
    {"Alt+Shift+Left", cmd::kImageScrollLeft},
    {"Alt+Shift+Right", cmd::kImageScrollRight},
    {"Alt+Shift+Up", cmd::kImageScrollUp},
    {"Alt+Shift+Down", cmd::kImageScrollDown},
    {"Del", cmd::kEditClear},
    {"Ctrl+A", cmd::kEditSelectAll},
    {"Ctrl+Shift+A", cmd::kEditDeselect},
};

// The toolbar's buttons from left to right; id 0 is a separator. `icon` names the button's
// picture among the shell's icon resources.
struct ToolbarButtonDef {
    CommandId id;
    const char* icon;
};

inline constexpr ToolbarButtonDef kToolbar[] = {
    {cmd::kFileNew, "new"},
    {cmd::kFileOpen, "open"},
    {cmd::kFileImport, "import"},
    {cmd::kFileSave, "save"},
    {cmd::kFileExport, "export"},
    {0, nullptr},
    {cmd::kThresholdSet, "threshold-set"},
    {cmd::kThresholdIncrease, "threshold-up"},
    {cmd::kThresholdDecrease, "threshold-down"},
    {cmd::kEditCrop, "crop"},
    {cmd::kEditResize, "resize"},
    {cmd::kEditReset, "reset"},
    {0, nullptr},
    {cmd::kToolPen, "pen"},
    {cmd::kToolRubber, "rubber"},
    {cmd::kToolLine, "line"},
    {cmd::kToolRectangle, "rectangle"},
    {cmd::kToolFill, "fill"},
    {cmd::kToolSelect, "select"},
    {cmd::kToolText, "text"},
    {0, nullptr},
    {cmd::kAppAbout, "about"},
};

// The toolbar buttons' size in pixels.
inline constexpr int kToolbarButtonWidth = 16;
inline constexpr int kToolbarButtonHeight = 15;

// A command's prompt string: the part before "\n" shows in the message pane while the command's
// menu item or button is highlighted, the part after it is the button's tool tip.
struct PromptDef {
    CommandId id;
    const char* text;
};

inline constexpr PromptDef kPrompts[] = {
    {cmd::kEditResize, "Adjust map size\nAdjust"},
    {cmd::kEditCrop, "Crop the bmp and select part of it \nCrop bmp"},
    {cmd::kEditReset, "Reset bmp to default\nReset"},
    {cmd::kToolPen, "draw with a single-pixel pen\npen"},
    {cmd::kToolRubber, "clear a point\nclear"},
    {cmd::kFileExport, "Export souce code for c or basic\n export source code"},
    {cmd::kThresholdIncrease, "Increase Threshold \n increase threshold"},
    {cmd::kThresholdDecrease, "Decrease Threshold\nDecrease Threshold"},
    {cmd::kThresholdSet, "Set Threshold to a certain value\nset threshold"},
    {cmd::kFileNew, "Create a new document\nNew"},
    {cmd::kFileOpen, "Open an exsiting file\nOpen"},
    {cmd::kFileSave, "Save active document\nSave"},
    {cmd::kAppAbout, "Display program information, version number and copyright\nAbout"},
    {cmd::kAppExit, "Exit application and prompt to save document\nExit"},
    {cmd::kFileImport, "Import a picture of any format and fit it to the screen\nImport picture"},
    {cmd::kEditUndo, "Undo the last change\nUndo"},
    {cmd::kEditRedo, "Redo the change undone last\nRedo"},
    {cmd::kEditCopy,
     "Copy the selection, or the whole picture, to the clipboard as an image and as C text\nCopy"},
    {cmd::kEditPaste,
     "Paste the clipboard's picture onto the canvas, or import it when it is larger\nPaste"},
    {cmd::kEditCut, "Copy the selection to the clipboard and clear it\nCut"},
    {cmd::kEditClear, "Clear the selection to white\nDelete"},
    {cmd::kEditSelectAll, "Select the whole picture\nSelect all"},
    {cmd::kEditDeselect, "Land what floats and select nothing\nDeselect"},
    {cmd::kToolSelect, "select a rectangle, drag it to move it, arrows nudge it\nselect"},
    {cmd::kToolText, "type text onto the picture (right button: white)\ntext"},
    {cmd::kEditInvert, "Turn every pixel the other way round\nInvert"},
    {cmd::kToolLine, "draw a straight line (right button: white)\nline"},
    {cmd::kToolRectangle, "draw a rectangle outline (right button: white)\nrectangle"},
    {cmd::kToolFill, "fill an area of one colour (right button: white)\nfill"},
    {cmd::kImageRotateClockwise, "Turn the picture a quarter clockwise\nRotate clockwise"},
    {cmd::kImageRotateCounterClockwise,
     "Turn the picture a quarter counterclockwise\nRotate counterclockwise"},
    {cmd::kImageRotate180, "Turn the picture upside down\nRotate 180\u00B0"},
    {cmd::kImageFlipHorizontal, "Mirror the picture left to right\nFlip horizontal"},
    {cmd::kImageFlipVertical, "Mirror the picture top to bottom\nFlip vertical"},
    {cmd::kImageScrollLeft,
     "Move every pixel one to the left, the left column to the right\nScroll left"},
    {cmd::kImageScrollRight,
     "Move every pixel one to the right, the right column to the left\nScroll right"},
    {cmd::kImageScrollUp, "Move every pixel one up, the top row to the bottom\nScroll up"},
    {cmd::kImageScrollDown, "Move every pixel one down, the bottom row to the top\nScroll down"},
    {cmd::kViewZoomIn, "Show the canvas larger\nZoom in"},
    {cmd::kViewGrid, "Show or hide the canvas's grid lines\nGrid"},
    {cmd::kViewZoomFit, "Show the whole picture as large as the canvas pane allows\nZoom to fit"},
    {cmd::kViewZoomOut, "Show the canvas smaller\nZoom out"},
    {cmd::kViewPictureStrip,
     "Show or hide the strip of pictures of a document that holds several\nPicture strip"},
    {cmd::kPictureNew, "Add a blank picture after the current one\nNew picture"},
    {cmd::kPictureDuplicate, "Add a copy of the current picture after it\nDuplicate picture"},
    {cmd::kPictureDelete, "Delete the current picture from the document\nDelete picture"},
    {cmd::kPictureMoveUp, "Move the current picture one place earlier\nMove picture up"},
    {cmd::kPictureMoveDown, "Move the current picture one place later\nMove picture down"},
    {cmd::kViewActualSize, "Show the canvas at its normal size\nActual size"},
};

// The prompt string of `id`, or null when it has none.
constexpr const char* PromptOf(CommandId id) {
    for (const PromptDef& p : kPrompts)
        if (p.id == id) return p.text;
    return nullptr;
}

}  // namespace pictoma::shell
