#pragma once
// Reads a picture back from source text in the four forms this program writes (Save C
// "str[]={", Save BASIC "str0$=", Export C "char icon[]={" with its show_image call, Export
// BASIC "icon_0$=" with a show_image call per row) and from the usual hand edits of them: any
// names, a type and qualifiers before the array's name, a UTF-8 byte order mark, blanks, line
// breaks (LF, CR LF or CR) and comments ("//", "/* */") between items, a trailing comma, a ";"
// after the closing brace, a statement or the call, decimal, hexadecimal ("0x", and "&H" in BASIC)
// and, in C, octal values. UTF-16 text (little or big endian) with its byte order mark is read as
// the text it is. Every value is bit-reversed back (ReverseBits), so the picture is the one that
// was written.
//
// The reader takes the text a piece at a time and holds only what the picture needs: its values
// (one byte each), the rows of a Save form, and in BASIC the last assignment of each name. It
// reads in time linear in the text's length. A Save form holds at most a 128 x 64 picture (what
// Save writes); the Export forms at most what show_image can draw within the reader's limit
// (kMaxSide pixels a side, kMaxPictureBytes in all).

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BmpImage.h"
#include "IconSource.h"
#include "OutputForms.h"
#include "mono.h"

namespace pictoma {

// What a source text holds.
struct SourcePicture {
    Picture picture;
    OutputForm form = OutputForm::C;
    // Where the text draws the picture: the Export C call's x and y, or the first Export BASIC
    // call's when every row j is drawn at (x, y + j); nullopt for the Save forms. Taken as
    // written, so it may lie off the screen.
    std::optional<ScreenPosition> position;
};

// The picture read from a source text, or the refusal to show.
class [[nodiscard]] SourceReadResult {
public:
    SourceReadResult(SourcePicture source) : m_source(std::move(source)) {}
    // `sizeNeeded`: the text is readable but does not tell the picture's size (ragged or
    // re-wrapped rows of a Save form); reading it again with a size can succeed.
    static SourceReadResult Refusal(std::string message, bool sizeNeeded = false) {
        return SourceReadResult(std::move(message), sizeNeeded);
    }

    bool ok() const { return m_source.has_value(); }
    explicit operator bool() const { return ok(); }
    // The picture and what came with it; only when ok().
    const SourcePicture& source() const { return *m_source; }
    SourcePicture& source() { return *m_source; }
    // The refusal, exactly as it is to be shown ("<name>, line 12: expected a value or '}'");
    // empty when ok().
    const std::string& message() const { return m_message; }
    bool sizeNeeded() const { return m_sizeNeeded; }

private:
    SourceReadResult(std::string message, bool sizeNeeded)
        : m_message(std::move(message)), m_sizeNeeded(sizeNeeded) {}

    std::optional<SourcePicture> m_source;
    std::string m_message;
    bool m_sizeNeeded = false;
};

// The pictures of a source text that holds several one after the other (a sheet, as
// MakeSheetText writes it), or the refusal to show.
class [[nodiscard]] SourceSheetResult {
public:
    // At least one picture.
    explicit SourceSheetResult(std::vector<SourcePicture> pictures)
        : m_pictures(std::move(pictures)) {}
    // A refusal stays one; a picture is a sheet of one.
    SourceSheetResult(SourceReadResult one)
        : m_message(one.message()), m_sizeNeeded(one.sizeNeeded()) {
        if (one) m_pictures.push_back(std::move(one.source()));
    }

    bool ok() const { return !m_pictures.empty(); }
    explicit operator bool() const { return ok(); }
    // The pictures in the order of the text; empty on a refusal.
    const std::vector<SourcePicture>& pictures() const { return m_pictures; }
    std::vector<SourcePicture>& pictures() { return m_pictures; }
    const std::string& message() const { return m_message; }
    bool sizeNeeded() const { return m_sizeNeeded; }
    // The first picture, or the refusal.
    SourceReadResult First() &&;

private:
    std::vector<SourcePicture> m_pictures;
    std::string m_message;
    bool m_sizeNeeded = false;
};

// The most pictures one text is read with.
inline constexpr std::size_t kMaxSheetPictures = 4096;

// The longest source text that is read: room for the largest picture's values and more.
inline constexpr std::size_t kMaxSourceTextBytes = kMaxPictureBytes + 64 * 1024;

// Where the reader takes a text from, a piece at a time, so that a long file is never held whole.
class SourceInput {
public:
    virtual ~SourceInput() = default;
    // Copies up to `max` bytes of the text into `buffer` and answers how many; 0 at its end.
    virtual std::size_t Read(char* buffer, std::size_t max) = 0;
};

// A text from a stream (a file opened by the caller), cut off after `limit` bytes: Overflowed()
// then tells that the text was longer, and the caller refuses it whatever was read.
class StreamSourceInput final : public SourceInput {
public:
    explicit StreamSourceInput(std::istream& in, std::size_t limit = kMaxSourceTextBytes)
        : m_in(in), m_limit(limit) {}
    std::size_t Read(char* buffer, std::size_t max) override;
    bool Overflowed() const { return m_overflowed; }
    // Bytes read so far.
    std::size_t Consumed() const { return m_consumed; }

private:
    std::istream& m_in;
    std::size_t m_limit;
    std::size_t m_consumed = 0;
    bool m_overflowed = false;
};

// How much of a file StartsLikeSourceText needs to see: more than any of the forms takes for a
// picture of the screen's size, comments included.
inline constexpr std::size_t kSourceSniffBytes = 64 * 1024;

// True when `head` (the start of a file, or all of it; UTF-8, or UTF-16 with its byte order mark)
// begins, after blanks and comments, the
// way one of the forms does: words then "[", an optional number, "]", "=", "{" (C), or a
// "name$" then "=" and "chr$(" (BASIC). Reads only the first few items; false for a bitmap, for
// empty text and for a comment that does not end within `head`.
bool StartsLikeSourceText(std::string_view head);

// What a file holds, told from its first bytes (up to kSourceSniffBytes of them): the one rule
// by which the editor's Open, its recent files, a drop and its command line, and the converter
// decide how to read an input.
enum class InputKind {
    Empty,            // nothing at all: opening reports why
    Bitmap,           // "BM": the bitmap reader's (which may still refuse it)
    BitmapForImport,  // "BM" with an older header or compressed pixels: the import pipeline's
    SourceText,       // one of the text forms
    Picture,          // anything else: the import pipeline's
};
// A bitmap is told apart from one for the import pipeline only when `head` holds its header (34
// bytes); a shorter head says Bitmap, and the reader then says what it refuses.
InputKind ClassifyInput(std::string_view head);

// Reads every picture of a sheet from `text` (or `input`), with the refusals and the `size` of
// ReadSourceText, which applies to each picture. A sheet is the texts of its pictures one after
// the other: in C a new array starts the next picture; in BASIC a string named for row 0
// ("...0$", "..._0$") whose stem (the name without its row number and the "_" before it, in any
// case) is not the stem of the current picture's first string ("str2_0$" after "str0$",
// "str_1$"). The most is kMaxSheetPictures pictures.
SourceSheetResult ReadSourceSheet(std::string_view text, std::string_view name,
                                  std::optional<Size> size = std::nullopt);
SourceSheetResult ReadSourceSheet(SourceInput& input, std::string_view name,
                                  std::optional<Size> size = std::nullopt);

// Reads the picture from `text`; a sheet's first picture (the others must be readable too). `name`
// (the file's name, as the user knows it) starts every refusal. `size`, when given, is the
// picture's size: for the Save forms it replaces the one the rows tell (their values, all rows
// together, must then be exactly the picture's bytes), for the Export forms it must be the one
// show_image gives. Never throws; on a refusal nothing is returned but the message.
SourceReadResult ReadSourceText(std::string_view text, std::string_view name,
                                std::optional<Size> size = std::nullopt);
// The same for a text read from `input` as it goes.
SourceReadResult ReadSourceText(SourceInput& input, std::string_view name,
                                std::optional<Size> size = std::nullopt);

}  // namespace pictoma
