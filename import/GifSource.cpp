// GIF through giflib: the first frame, a row at a time (an interlaced frame is held as its colour
// indices, one byte a pixel). A first frame that does not cover the whole logical screen, or a
// colour index outside its colour map, is left to the other road, which composes such frames.
// A transparent pixel keeps its colour map entry with alpha 0, as Qt's reader gives it.

#include <gif_lib.h>

#include <cstring>

#include "DirectSources.h"

namespace pictoma::direct {

namespace {

// Passing null for the error code discards giflib's report of a failed close.
struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

struct Memory {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::size_t offset = 0;
};

// Copies at most what remains, so offset never passes the end; at the end of the bytes giflib sees
// a short read.
int ReadMemory(GifFileType* gif, GifByteType* out, int size) {
    auto* m = static_cast<Memory*>(gif->UserData);
    const std::size_t n = std::min(std::size_t(size), m->bytes->size() - m->offset);
    std::memcpy(out, m->bytes->data() + m->offset, n);
    m->offset += n;
    return int(n);
}

std::string Why(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "unknown error";
}

// An opened GIF, read up to its first frame's pixels.
struct Gif {
    Memory memory;
    GifFile file;
    // A colour index is never negative, so -1 matches no pixel.
    int transparent = -1;
    // Points into the data of `file`, so it is valid only while `file` is open.
    const ColorMapObject* colours = nullptr;
    bool interlaced = false;
};

// Reads records up to the first image descriptor, skipping extensions and other records. A
// graphics control extension with its transparency flag set records its index; a later one
// overwrites an earlier one. Any failure fills `error` and gives null.
std::unique_ptr<Gif> Begin(const EncodedInput& input, std::string& error) {
    auto gif = std::make_unique<Gif>();
    int code = 0;
    if (input.bytes) {
        gif->memory.bytes = input.bytes;
        gif->file.reset(DGifOpen(&gif->memory, ReadMemory, &code));
    } else {
        gif->file.reset(DGifOpenFileName(input.path.c_str(), &code));
    }
    if (!gif->file) {
        error = Why(code);
        return nullptr;
    }
    GifFileType* f = gif->file.get();
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(f, &type) == GIF_ERROR) {
            error = Why(f->Error);
            return nullptr;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            error = "no frame";
            return nullptr;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(f, &code, &block) == GIF_ERROR) {
                error = Why(f->Error);
                return nullptr;
            }
            // block[0] is the sub-block's length, block[1] its flags with bit 0 for transparency,
            // and block[4] the transparent index; a length of at least 4 keeps these reads inside
            // the block.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1))
                gif->transparent = block[4];
            // The remaining sub-blocks must be read past to reach the next record; giflib sets
            // block to null after the last one.
            while (block) {
                if (DGifGetExtensionNext(f, &block) == GIF_ERROR) {
                    error = Why(f->Error);
                    return nullptr;
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(f) == GIF_ERROR) {
            error = Why(f->Error);
            return nullptr;
        }
        const GifImageDesc& d = f->Image;
        // Only a frame covering exactly the logical screen is taken.
        if (d.Left != 0 || d.Top != 0 || d.Width != f->SWidth || d.Height != f->SHeight) {
            error = "a first frame smaller than its screen";
            return nullptr;
        }
        // A local colour map takes precedence over the global one.
        gif->colours = d.ColorMap ? d.ColorMap : f->SColorMap;
        if (!gif->colours) {
            error = "no colour map";
            return nullptr;
        }
        gif->interlaced = d.Interlace;
        return gif;
    }
}

class GifRows final : public RgbaRows {
public:
    // An interlaced frame is read whole here, in pass order. A non-interlaced frame is read one
    // line per Row call, and Row then ignores y, so rows must be asked for in order from 0, each
    // once. With a height of 10 the passes fill rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5,
    // 7 and 9.
    explicit GifRows(std::unique_ptr<Gif> gif)
        : m_gif(std::move(gif)),
          m_width(m_gif->file->SWidth),
          m_height(m_gif->file->SHeight),
          m_line(std::size_t(m_width)) {
        if (!m_gif->interlaced) return;
        // The passes fill rows 0, 8, ...; 4, 12, ...; 2, 6, ...; 1, 3, ...
        if (!MayHold(m_width, m_height, 1)) throw DecodeError("too large to be held");
        m_held.resize(std::size_t(m_width) * std::size_t(m_height));
        for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = first; y < m_height; y += step)
                Line(m_held.data() + std::size_t(y) * std::size_t(m_width));
    }
    Size Dimensions() const override { return {m_width, m_height}; }
    // Expands the indices to RGBA in `scratch`, which must hold width times kRgbaBytes bytes.
    const std::uint8_t* Row(int y, std::uint8_t* scratch) override {
        const std::uint8_t* indices = m_line.data();
        if (m_held.empty())
            Line(m_line.data());
        else
            indices = m_held.data() + std::size_t(y) * std::size_t(m_width);
        const ColorMapObject* map = m_gif->colours;
        std::uint8_t* out = scratch;
        for (int x = 0; x < m_width; ++x, out += kRgbaBytes) {
            const int i = indices[x];
            // The index is checked pixel by pixel, so a bad one is found only when its row is
            // decoded, as a DecodeError out of Row.
            if (i >= map->ColorCount) throw DecodeError("a colour index outside the colour map");
            const GifColorType c = map->Colors[i];
            out[0] = c.Red;
            out[1] = c.Green;
            out[2] = c.Blue;
            out[3] = i == m_gif->transparent ? 0 : 255;
        }
        return scratch;
    }

private:
    void Line(std::uint8_t* out) {
        if (DGifGetLine(m_gif->file.get(), out, m_width) == GIF_ERROR)
            throw DecodeError(Why(m_gif->file->Error));
    }

    std::unique_ptr<Gif> m_gif;
    int m_width, m_height;
    std::vector<std::uint8_t> m_line;
    std::vector<std::uint8_t> m_held;  // an interlaced frame's indices
};

class GifSource final : public PictureSource {
public:
    GifSource(EncodedInput input, Size size) : m_input(std::move(input)), m_size(size) {}
    Size OriginalSize() const override { return m_size; }
    // Decodes at the full size whatever size is asked, and reopens the input from its start on
    // each call, so each reader is independent of any other.
    std::unique_ptr<RgbaRows> Rows(Size) const override {
        std::string error;
        std::unique_ptr<Gif> gif = Begin(m_input, error);
        if (!gif) throw DecodeError(error);
        return std::make_unique<GifRows>(std::move(gif));
    }

private:
    EncodedInput m_input;
    Size m_size;
};

}  // namespace

// The GIF is parsed up to its first frame only to learn and check its size; that reader is then
// dropped, and GifSource parses the input again when rows are asked.
DirectDecode OpenGif(const EncodedInput& input, const DirectOptions&, const SizeCheck& check) {
    DirectDecode result;
    std::unique_ptr<Gif> gif = Begin(input, result.error);
    if (!gif) return result;
    const Size size{gif->file->SWidth, gif->file->SHeight};
    if (size.width <= 0 || size.height <= 0) {
        result.error = "no pixels";
        return result;
    }
    // With no check, any size that has pixels is taken.
    if (check && !check(size)) {
        result.stopped = true;
        return result;
    }
    result.source = std::make_shared<GifSource>(input, size);
    return result;
}

}  // namespace pictoma::direct
