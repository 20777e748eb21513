// The Pictoma bitmap editor.
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "PictomaApp.h"
#include "ShellIcons.h"
#include "ShellResources.h"

int main(int argc, char** argv) {
    // Answered before the application object exists: it needs a display, these do not.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "Usage: pictoma [OPTION] [FILE]\n"
                "Opens FILE in the Pictoma bitmap editor, or starts with a blank picture.\n"
                "FILE may be a Windows bitmap, source text that Pictoma or pictoma-convert wrote\n"
                "(C or BASIC, the Save and Export forms), or any other picture (PNG, JPEG, GIF,\n"
                "WebP, TIFF, SVG, compressed bitmaps, ...), which opens in the Import dialog.\n"
                "\n"
                "  -h, --help     show this help\n"
                "      --version  show the version\n"
                "\n"
                "Help > Topics in the editor shows readme.txt.\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", pictoma::shell::kAboutVersion);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(pictoma::shell::kAppTitle));
    QApplication::setOrganizationName(QString::fromUtf8(pictoma::shell::kSettingsOrganization));
    QApplication::setApplicationVersion(QStringLiteral(PICTOMA_VERSION));
    QApplication::setWindowIcon(pictoma::AppIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("pictoma"));

    const QStringList arguments = QApplication::arguments();

    pictoma::CPictomaApp theApp;
    if (!theApp.InitInstance(arguments)) return 1;
    // --exit-when-shown: prints the title of each window once shown, then quits (a smoke test
    // that the program starts and opens the file it was given, on any platform).
    if (arguments.contains(QStringLiteral("--exit-when-shown"))) {
        QTimer::singleShot(0, &app, [] {
            for (const QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible()) std::printf("%s\n", w->windowTitle().toUtf8().constData());
            }
            std::fflush(stdout);
            QApplication::quit();
        });
    }
    return app.exec();
}
