#pragma once
// Animated GIF and multi-page TIFF files for the tests, written with giflib and libtiff: frame f
// is 16 x 2 pixels, black in its first f * 4 columns (frame 0 white).

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <string>

#include "mono.h"

namespace pictoma::frame_files {

inline bool Black(int f, int x) {
    return x < f * 4;
}

// A GIF of `frames` frames, 16 x 2 pixels each, every frame covering the whole screen.
inline void WriteGif(const std::string& path, int frames) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_TRUE(gif);
    GifColorType colours[2] = {{255, 255, 255}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 16, 2, 1, 0, map);
    for (int f = 0; f < frames; ++f) {
        EGifPutImageDesc(gif, 0, 0, 16, 2, false, nullptr);
        for (int y = 0; y < 2; ++y) {
            GifPixelType row[16];
            for (int x = 0; x < 16; ++x)
                row[x] = Black(f, x) ? 1 : 0;
            EGifPutLine(gif, row, 16);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
}

// A TIFF of `pages` grey pages 16 x 2 pixels.
inline void WriteTiff(const std::string& path, int pages) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(t);
    for (int f = 0; f < pages; ++f) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(16));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(2));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(t, TIFFTAG_PAGENUMBER, std::uint16_t(f), std::uint16_t(pages));
        for (int y = 0; y < 2; ++y) {
            std::uint8_t row[16];
            for (int x = 0; x < 16; ++x)
                row[x] = Black(f, x) ? 0 : 255;
            TIFFWriteScanline(t, row, std::uint32_t(y), 0);
        }
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

inline Picture Expected(int f) {
    Picture p(16, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 16; ++x)
            p.Set(x, y, Black(f, x));
    return p;
}

}  // namespace pictoma::frame_files
