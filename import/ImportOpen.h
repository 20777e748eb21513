#pragma once
// The editor's way in for a picture (Import, a dropped file, Paste): PNG, JPEG, GIF, WebP and TIFF
// through the direct decoders, which decode as the pipeline asks and only as much as its target
// needs (a JPEG fitted to the screen is decoded at 1/8 of its size); any other format, and what
// they refuse or find broken partway (their rows are read once on opening), through Qt's readers,
// which say why they cannot read it or keep what they could decode. Should a later reading break
// off, PictureSource::Fallback gives Qt's.

#include <QMimeData>
#include <QString>
#include <memory>
#include <string>

#include "Pipeline.h"

namespace pictoma {

// The picture in the file at `path`. Null, with `error` set as ImportSource::Open sets it, when it
// cannot be read. A picture larger than Qt's decode limit goes Qt's road, which refuses it: the
// editor may hold the whole picture (Original size).
std::shared_ptr<const PictureSource> OpenImportFile(const QString& path, std::string& error);

// The picture on the clipboard: its encoded bytes (image/png, image/jpeg, ...) when it offers them
// in a format the direct decoders read, else the image Qt made of it. Null when there is none.
std::shared_ptr<const PictureSource> ClipboardPicture(const QMimeData* data);

}  // namespace pictoma
