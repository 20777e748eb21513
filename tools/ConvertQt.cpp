#include "ConvertQt.h"

#include <QByteArray>
#include <QGuiApplication>

#include "ImportQt.h"

namespace pictoma {

namespace {

// SVG text needs Qt's font database, so an SVG input gets an application object (on the
// offscreen platform); other formats start none, which keeps the converter's start-up short.
void EnsureApplicationFor(const QByteArray& format) {
    static int argc = 1;
    static char name[] = "pictoma-convert";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app;
    if (!format.startsWith("svg") || QGuiApplication::instance()) return;
    // Qt warns that it picked a runtime folder of its own; that is no concern of the user's.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (text.startsWith(QLatin1String("QStandardPaths:"))) return;
            if (previous) previous(type, context, text);
        });
    app = MakeDecoderApplication(argc, argv);
#ifdef _WIN32
    // With Qt linked statically, destroying the application at exit comes after Qt's own data
    // is gone and crashes: it is left to the end of the process instead.
    (void)app.release();
#endif
}

std::shared_ptr<const PictureSource> Decode(const std::string& name,
                                            const std::vector<std::uint8_t>* bytes,
                                            std::string& error,
                                            const ConvertServices::SizeCheck& check) {
    const QString qname = QString::fromStdString(name);
    if (bytes) {
        const QByteArray data = QByteArray::fromRawData(
            reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
        return ImportSource::FromBytes(data, qname, error, EnsureApplicationFor, check);
    }
    return ImportSource::Open(qname, error, EnsureApplicationFor, check);
}

}  // namespace

ConvertServices QtConvertServices() {
    // The direct decoders too, so that the Qt road is taken exactly where the program takes it.
    ConvertServices services{&Decode, {}, {}};
    services.importDirect = &ImportDirect;
    services.convertFrames = [](const std::string& name, const ImportOptions& options,
                                const ConvertServices::FrameTaker& take) {
        return ConvertFrames(QString::fromStdString(name), options, take);
    };
    return services;
}

}  // namespace pictoma
