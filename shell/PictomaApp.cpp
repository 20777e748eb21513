#include "PictomaApp.h"

#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProgressDialog>
#include <QSettings>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "AboutBox.h"
#include "BmpPreview.h"
#include "ExportDlg.h"
#include "ImportDlg.h"
#include "ImportOpen.h"
#include "ImportQt.h"
#include "ImportSession.h"
#include "InputFile.h"
#include "MainFrame.h"
#include "OutputForms.h"
#include "PictomaView.h"
#include "Profile.h"
#include "QtText.h"
#include "ShellResources.h"
#include "SourceReader.h"

namespace pictoma {

CPictomaApp::CPictomaApp()
    : m_doc(m_host),
      m_recentFiles(shell::kRecentFileCount),
      m_askOpenFile(&CPictomaApp::AskOpenFileWithDialog),
      m_askImportFile([](QWidget* parent) -> std::optional<QString> {
          const QString path =
              QFileDialog::getOpenFileName(parent, QString(), QString(), ImportFileFilter());
          if (path.isEmpty()) return std::nullopt;
          return path;
      }),
      m_askImport([](std::shared_ptr<ImportSession> session,
                     QWidget* parent) -> std::optional<ImportOptions> {
          QSettings settings = shell::OpenProfile();
          return CImportDlg::Run(std::move(session), settings, std::nullopt, parent);
      }),
      m_askImportFrames([](std::shared_ptr<ImportSession> session, int frames, QWidget* parent) {
          QSettings settings = shell::OpenProfile();
          return CImportDlg::RunWithFrames(std::move(session), settings, std::nullopt, frames,
                                           parent);
      }) {
    AddCommand(cmd::kFileNew, &CPictomaApp::OnFileNew);
    AddCommand(cmd::kFileOpen, &CPictomaApp::OnFileOpen);
    AddCommand(cmd::kAppAbout, &CPictomaApp::OnAppAbout);
    AddCommand(cmd::kAppExit, &CPictomaApp::OnAppExit);
    AddCommand(cmd::kFileImport, &CPictomaApp::OnFileImport);
    AddCommand(cmd::kEditPaste, &CPictomaApp::OnEditPaste);
    AddUpdateRule(cmd::kEditPaste, [](CommandUi& ui) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ui.enabled = data && data->hasImage();
    });
    for (int i = 0; i < shell::kRecentFileCount; ++i) {
        AddCommand(cmd::kFileRecent1 + i, [this, i] { OnOpenRecentFile(i); });
        AddUpdateRule(cmd::kFileRecent1 + i, [this, i](CommandUi& ui) {
            ui.enabled = std::size_t(i) < m_recentFiles.Files().size();
        });
    }
    m_router.SetApplication(this);

    m_frame = std::make_unique<CMainFrame>(m_doc, m_router, m_host);
    m_host.SetParent(m_frame.get());
    m_host.SetPreviewFocuser([this] {
        if (CBmpPreview* preview = m_frame->Preview()) preview->SetFocus();
    });
    m_host.SetExportDialog([this](const ExportRequest& request) {
        CExportDlg dlg(request, m_frame.get());
        dlg.exec();
        return dlg.Saved();
    });
    connect(m_frame.get(), &CMainFrame::FileDropped, this,
            [this](const QString& path) { OpenDroppedFile(path); });
    m_frame->SetCloseGuard([this] { return m_doc.SaveModified(); });
}

CPictomaApp::~CPictomaApp() {
    m_frame.reset();
    m_router.SetApplication(nullptr);
}

bool CPictomaApp::InitInstance(const QStringList& arguments) {
    LoadStdProfileSettings();
    OnRecentFilesChanged();

    // The first New of the run gives the document its blank picture, which it keeps should the
    // file named on the command line turn out not to be a usable bitmap.
    m_doc.NewDocument();
    m_frame->OnUpdateFrameTitle();
    // The command line: the first argument that is not an option names the file to open.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1Char('-'))) continue;
        // As a dropped file: the desktop entry offers the editor for every picture it imports.
        if (!OpenDroppedFile(arguments[i])) return false;
        break;
    }

    m_frame->show();
    m_frame->repaint();
    m_frame->ActivateFirstPane();
    return true;
}

namespace {

// The first bytes of a regular file (nothing for anything else, which the document refuses).
std::string FileHead(const QString& path, qint64 bytes) {
    if (!QFileInfo(path).isFile()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(bytes).toStdString();
}

}  // namespace

void CPictomaApp::AddRecentFile(const QString& fullPath) {
    m_recentFiles.Add(fullPath.toStdString());
    OnRecentFilesChanged();
}

bool CPictomaApp::OpenDocumentFile(const QString& path) {
    const QString fullPath = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    const InputKind kind = ClassifyInput(FileHead(fullPath, qint64(kSourceSniffBytes)));
    // Any other picture goes through the Import dialog, as Import Picture takes it.
    if (kind == InputKind::Picture) return ImportFile(fullPath);
    if (!m_doc.SaveModified()) return false;
    // Source text this program wrote is read back; a bitmap, or what cannot be read, goes to
    // the document, which reads it or says why not.
    if (kind == InputKind::SourceText) {
        if (!OpenSourceFile(fullPath)) return false;
    } else if (!m_doc.OpenDocument(fullPath.toStdString())) {
        return false;
    }
    m_frame->OnUpdateFrameTitle();
    AddRecentFile(fullPath);
    KeepImportOptions(fullPath, std::nullopt);
    return true;
}

namespace {

// What reading a source text file gave: the reader's result, or why there is none.
struct SourceFileRead {
    std::optional<SourceSheetResult> result;
    bool unreadable = false;  // the file cannot be opened
    bool tooLong = false;     // longer than any picture's text
};

// The source text file, read a piece at a time so that it is never held whole, and reporting how
// far it got; it stops, as at the text's end, once `cancel` is set.
class ProgressInput final : public SourceInput {
public:
    ProgressInput(std::istream& in, const std::atomic<bool>& cancel)
        : m_input(in), m_cancel(cancel) {}
    std::size_t Read(char* buffer, std::size_t max) override {
        if (m_cancel) return 0;
        const std::size_t got = m_input.Read(buffer, max);
        m_done = m_input.Consumed();
        return got;
    }
    bool Overflowed() const { return m_input.Overflowed(); }
    const std::atomic<std::size_t>& Done() const { return m_done; }

private:
    StreamSourceInput m_input;
    const std::atomic<bool>& m_cancel;
    std::atomic<std::size_t> m_done{0};
};

// Reads the source text file at `path` in a worker thread while the window goes on being drawn;
// a read that takes more than a moment shows its progress, with a button that stops it (nullopt
// then).
std::optional<SourceFileRead> ReadSourceFileAside(const QString& path, const std::string& name,
                                                  std::optional<Size> size, QWidget* parent) {
    std::ifstream file(std::filesystem::path(path.toStdU16String()), std::ios::binary);
    SourceFileRead read;
    if (!file) {
        read.unreadable = true;
        return read;
    }
    const qint64 total = QFileInfo(path).size();
    if (total > qint64(kMaxSourceTextBytes)) {
        read.tooLong = true;
        return read;
    }
    std::atomic<bool> cancel{false};
    ProgressInput input(file, cancel);
    auto future =
        std::async(std::launch::async, [&] { return ReadSourceSheet(input, name, size); });
    if (future.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
        QProgressDialog progress(QStringLiteral("Reading %1...").arg(QFileInfo(path).fileName()),
                                 QStringLiteral("Cancel"), 0, 1000, parent);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        QTimer poll;
        QEventLoop loop;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (future.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                loop.quit();
                return;
            }
            if (total > 0) progress.setValue(int(1000 * double(input.Done()) / double(total)));
        });
        QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] { cancel = true; });
        poll.start(50);
        loop.exec();
    }
    read.result = future.get();
    if (cancel) return std::nullopt;
    read.tooLong = input.Overflowed();
    return read;
}

}  // namespace

bool CPictomaApp::OpenSourceFile(const QString& path) {
    const std::string name = QFileInfo(path).fileName().toStdString();
    std::optional<Size> size;
    for (;;) {
        const std::optional<SourceFileRead> read =
            ReadSourceFileAside(path, name, size, m_frame.get());
        if (!read) return false;  // stopped by the user
        if (read->unreadable) {
            m_host.Message("Cannot open \"" + path.toStdString() + "\": it cannot be read",
                           MsgIcon::Warning, MsgButtons::Ok);
            return false;
        }
        if (read->tooLong) {
            m_host.Message(name + ": more than " + std::to_string(kMaxPictureBytes >> 20) +
                               " MiB, larger than any picture that can be opened",
                           MsgIcon::Warning, MsgButtons::Ok);
            return false;
        }
        const SourceSheetResult& result = *read->result;
        if (!result && result.sizeNeeded() && !size) {
            // Rows that do not tell the size: the user gives it, as for a new picture.
            m_host.Message(result.message(), MsgIcon::Information, MsgButtons::Ok);
            size = m_host.AskSize({SCREEN_WIDTH, SCREEN_HEIGHT});
            if (!size) return false;
            continue;
        }
        if (!result) {
            m_host.Message(result.message(), MsgIcon::Warning, MsgButtons::Ok);
            return false;
        }
        // A sheet's text gives all its pictures; one picture opens as it always did.
        if (result.pictures().size() > 1) {
            m_doc.OpenSourceSheet(result.pictures(), path.toStdString());
            return true;
        }
        const SourcePicture& one = result.pictures().front();
        m_doc.OpenSourceText(one.picture, one.position, path.toStdString());
        return true;
    }
}

bool CPictomaApp::ImportSourceInto(std::shared_ptr<const PictureSource> source, const QString& name,
                                   std::optional<ImportOptions> options, int frames) {
    // The dialog and the document share one session: the picture is decoded, composited and
    // scaled once, and converted once.
    auto session = std::make_shared<ImportSession>(source);
    bool allFrames = false;
    if (!options && frames > 1) {
        const std::optional<CImportDlg::FramesChoice> choice =
            m_askImportFrames(session, frames, m_frame.get());
        if (choice) {
            options = choice->options;
            allFrames = choice->allFrames;
        }
    } else if (!options) {
        options = m_askImport(session, m_frame.get());
    }
    if (!options) return false;
    m_lastImportOptions = *options;
    // The frames after the first, decoded one at a time from the file, each converted with the
    // options of the first.
    std::vector<Picture> later;
    if (allFrames) {
        const std::string error =
            ConvertFrames(name, *options, [&](int index, int, Picture picture) {
                if (index > 0) later.push_back(std::move(picture));
                return true;
            });
        if (!error.empty()) {
            m_host.Message(error, MsgIcon::Warning, MsgButtons::Ok);
            return false;
        }
    }
    const std::vector<std::string> notices = source->Notices();
    if (later.empty())
        m_doc.OpenImported(std::move(session), *options, name.toStdString());
    else
        m_doc.OpenImportedFrames(std::move(session), *options, std::move(later),
                                 name.toStdString());
    m_frame->OnUpdateFrameTitle();
    // Said once, with the picture in place: what the import left out (an SVG's external images).
    std::string told;
    for (const std::string& notice : notices)
        told +=
            (told.empty() ? "" : "\n") + QFileInfo(name).fileName().toStdString() + ": " + notice;
    if (!told.empty()) m_host.Message(told, MsgIcon::Information, MsgButtons::Ok);
    return true;
}

bool CPictomaApp::ImportFile(const QString& path, std::optional<ImportOptions> options) {
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    // A FIFO or a device is never opened: reading it could wait forever.
    if (const std::string problem = NonRegularInputProblem(fullPath.toStdString());
        !problem.empty()) {
        m_host.Message(problem, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    if (!m_doc.SaveModified()) return false;
    std::string error;
    const std::shared_ptr<const PictureSource> source = OpenImportFile(fullPath, error);
    if (!source) {
        m_host.Message(error, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    // An animated GIF or a multi-page TIFF offers all its frames.
    int frames = 1;
    if (const QByteArray format = RasterFormatOfFile(fullPath);
        !options && (format == "gif" || format == "tiff")) {
        std::string ignored;
        if (const std::unique_ptr<FrameReader> reader = FrameReader::Open(fullPath, ignored))
            frames = reader->Count();
    }
    if (!ImportSourceInto(source, fullPath, options, frames)) return false;
    AddRecentFile(fullPath);
    if (const ImportOptions* kept = m_doc.ImportedOptions()) KeepImportOptions(fullPath, *kept);
    return true;
}

namespace {

// Where a recent file's import options are kept: one group a file, named by its path's bytes
// (a path's slashes would make groups of their own).
QString ImportOptionsGroup(const QString& fullPath) {
    return QStringLiteral("RecentImports/") + QString::fromLatin1(fullPath.toUtf8().toHex()) +
           QLatin1Char('/');
}

}  // namespace

std::optional<ImportOptions> CPictomaApp::KeptImportOptions(const QString& fullPath) const {
    QSettings settings = shell::OpenProfile();
    return CImportDlg::Kept(settings, ImportOptionsGroup(fullPath));
}

void CPictomaApp::KeepImportOptions(const QString& fullPath,
                                    const std::optional<ImportOptions>& options) {
    QSettings settings = shell::OpenProfile();
    const QString group = ImportOptionsGroup(fullPath);
    settings.remove(group.chopped(1));
    if (options) CImportDlg::Keep(settings, group, *options);
}

bool CPictomaApp::OpenDroppedFile(const QString& path) {
    // A bitmap only the import pipeline reads (compressed, say) is imported; everything else
    // opens as File Open takes it (which imports other pictures, and reports what it cannot read).
    if (ClassifyInput(FileHead(path, qint64(kSourceSniffBytes))) == InputKind::BitmapForImport)
        return ImportFile(path);
    return OpenDocumentFile(path);
}

void CPictomaApp::OnFileImport() {
    const std::optional<QString> path = m_askImportFile(m_frame.get());
    if (path && !path->isEmpty()) ImportFile(*path);
}

namespace {

// Whether every pixel of `image` is opaque pure black or pure white: a one-bit picture, pasted
// exactly as it is.
bool IsOneBit(const QImage& image) {
    if (image.isNull()) return false;
    const QImage rgba = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < rgba.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgba.constScanLine(y));
        for (int x = 0; x < rgba.width(); ++x) {
            const QRgb p = row[x];
            if (qAlpha(p) != 255) return false;
            if (p != qRgb(0, 0, 0) && p != qRgb(255, 255, 255)) return false;
        }
    }
    return true;
}

}  // namespace

void CPictomaApp::OnEditPaste() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const std::shared_ptr<const PictureSource> source = ClipboardPicture(data);
    if (!source) return;
    // Onto the canvas when it is the active pane and the clipboard's picture fits the picture:
    // floating pixels at the top left of what the canvas shows, converted with the last import's
    // options at their own size. Otherwise the Import dialog, for a new picture.
    CPictomaView* canvas = m_frame->Canvas();
    const Picture& picture = m_doc.GetPicture();
    const Size size = source->OriginalSize();
    if (canvas && m_router.GetActiveView() == static_cast<ViewBase*>(canvas) && !m_doc.TooLarge() &&
        size.width <= picture.width && size.height <= picture.height) {
        ImportOptions options = m_lastImportOptions;
        options.size = SizeMode::Original;
        if (IsOneBit(data->imageData().value<QImage>())) {
            options.threshold = DEFAULT_THRESHOLD;
            options.dither = Dither::None;
            options.invert = false;
        }
        Picture pasted = ImportSession(source).Convert(options);
        if (!pasted.Consistent()) return;
        m_doc.OnToolSelect();  // so that the pasted pixels can be dragged into place
        m_doc.FloatPixels(std::move(pasted), std::nullopt, canvas->VisibleTopLeft(),
                          EditKind::Paste);
        canvas->SetFocus();
        return;
    }
    if (!m_doc.SaveModified()) return;
    ImportSourceInto(source, QString());
}

void CPictomaApp::OnFileNew() {
    if (!m_doc.SaveModified()) return;
    m_doc.NewDocument();
    m_frame->OnUpdateFrameTitle();
}

void CPictomaApp::OnFileOpen() {
    const std::optional<QString> path = m_askOpenFile(m_frame.get());
    if (path && !path->isEmpty()) OpenDocumentFile(*path);
}

void CPictomaApp::OnOpenRecentFile(int index) {
    const std::vector<std::string>& files = m_recentFiles.Files();
    if (index < 0 || std::size_t(index) >= files.size()) return;
    // A picture that was imported is imported again with the options it had; a file that is no
    // longer there leaves the list (a cancelled question keeps it).
    const QString path = QString::fromStdString(files[std::size_t(index)]);
    const std::optional<ImportOptions> imported = KeptImportOptions(path);
    if (!(imported ? ImportFile(path, imported) : OpenDocumentFile(path)) &&
        !QFileInfo(path).isReadable()) {
        m_recentFiles.Remove(std::size_t(index));
        OnRecentFilesChanged();
    }
}

void CPictomaApp::OnAppAbout() {
    CAboutBox box(m_frame.get());
    box.exec();
}

void CPictomaApp::OnAppExit() {
    // Closing asks first when the picture has unsaved changes (the frame's close guard).
    m_frame->close();
}

std::optional<QString> CPictomaApp::AskOpenFileWithDialog(QWidget* parent) {
    // Every kind Open reads: bitmaps, all files, source text, and the pictures it imports.
    const QString pictures = ImportFileFilter().section(QStringLiteral(";;"), 0, 0);
    const QString filters = Utf8(shell::kOpenFilterBmp) + QStringLiteral(";;") +
                            Utf8(shell::kOpenFilterAll) + QStringLiteral(";;") +
                            QStringLiteral("Source text (%1)").arg(Utf8(kSourceTextPatterns)) +
                            QStringLiteral(";;") + pictures;
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), filters);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

void CPictomaApp::LoadStdProfileSettings() {
    QSettings settings = shell::OpenProfile();
    settings.beginGroup(Utf8(shell::kRecentFileSection));
    std::vector<std::string> paths;
    for (int i = 1; i <= shell::kRecentFileCount; ++i)
        paths.push_back(
            settings.value(Utf8(shell::kRecentFileEntry).arg(i)).toString().toStdString());
    m_recentFiles.Assign(paths);
}

void CPictomaApp::SaveStdProfileSettings() const {
    QSettings settings = shell::OpenProfile();
    settings.remove(Utf8(shell::kRecentFileSection));
    settings.beginGroup(Utf8(shell::kRecentFileSection));
    const std::vector<std::string>& files = m_recentFiles.Files();
    for (std::size_t i = 0; i < files.size(); ++i)
        settings.setValue(Utf8(shell::kRecentFileEntry).arg(i + 1),
                          QString::fromStdString(files[i]));
}

void CPictomaApp::OnRecentFilesChanged() {
    // The list is stored at once, so that it survives however the program ends.
    SaveStdProfileSettings();
    QStringList texts;
    const std::string currentDir = QDir::currentPath().toStdString();
    for (std::size_t i = 0; i < m_recentFiles.Files().size(); ++i)
        texts << QString::fromStdString(m_recentFiles.MenuText(i, currentDir));
    m_frame->SetRecentFileTexts(texts);
}

}  // namespace pictoma
