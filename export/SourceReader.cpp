#include "SourceReader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <istream>
#include <unordered_map>
#include <vector>

#include "BmpImage.h"

namespace pictoma {

namespace {

// A word or number longer than this is refused: no text of the four forms needs one, and holding
// it would let one token take the memory of the whole text.
constexpr std::size_t kMaxTokenBytes = 255;

struct Token {
    enum Kind {
        End,
        Word,         // a name; a BASIC string name keeps its "$"
        Number,       // digits and letters from a digit (or "&H") on, checked where it is used
        Punct,        // one of [ ] { } = , ; ( ) + -
        Bad,          // any other byte
        OpenComment,  // a "/*" without its "*/"
        TooLong,      // a word or number of more than kMaxTokenBytes
    };
    Kind kind = End;
    std::string text;
    int line = 1;
};

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void AppendUtf8(std::uint32_t code, std::string& out) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// UTF-16 text as UTF-8, a piece at a time: `pending` keeps what a piece ends inside of (an odd
// byte, a high surrogate) for the next one; at the `last` piece it becomes U+FFFD, as does an
// unpaired surrogate.
void AppendUtf16(std::string_view raw, bool bigEndian, bool last, std::string& pending,
                 std::string& out) {
    constexpr std::uint32_t kReplacement = 0xFFFD;
    pending.append(raw);
    std::size_t i = 0;
    const auto unit = [&](std::size_t at) {
        const auto a = std::uint8_t(pending[at]), b = std::uint8_t(pending[at + 1]);
        return bigEndian ? std::uint32_t(a << 8 | b) : std::uint32_t(b << 8 | a);
    };
    while (i + 2 <= pending.size()) {
        const std::uint32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00) {
            if (i + 4 > pending.size()) break;  // its pair comes with the next piece
            const std::uint32_t v = unit(i + 2);
            if (v >= 0xDC00 && v < 0xE000) {
                AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00), out);
                i += 4;
                continue;
            }
            AppendUtf8(kReplacement, out);
        } else {
            AppendUtf8(u >= 0xDC00 && u < 0xE000 ? kReplacement : u, out);
        }
        i += 2;
    }
    pending.erase(0, i);
    if (last && !pending.empty()) {
        AppendUtf8(kReplacement, out);
        pending.clear();
    }
}

// The text being read, whole (a string the caller holds) or a piece at a time from an input.
// Only the bytes not yet read, and the token being read, are held. A UTF-8 byte order mark is
// skipped; UTF-16 with its byte order mark is turned into UTF-8 as it comes.
class Text {
public:
    explicit Text(std::string_view whole) : m_data(whole.data()), m_size(whole.size()) {
        m_end = true;
        if (whole.substr(0, 2) == "\xFF\xFE" || whole.substr(0, 2) == "\xFE\xFF") {
            AppendUtf16(whole.substr(2), whole[0] == '\xFE', true, m_pending, m_own);
            m_data = m_own.data();
            m_size = m_own.size();
            return;
        }
        if (whole.substr(0, 3) == "\xEF\xBB\xBF") m_pos = 3;
    }
    explicit Text(SourceInput& input) : m_input(&input) {
        Fill(3);
        const std::string_view head(m_data, m_size);
        if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") {
            m_utf16 = true;
            m_bigEndian = head[0] == '\xFE';
            std::string raw = m_own.substr(2);
            m_own.clear();
            AppendUtf16(raw, m_bigEndian, m_end, m_pending, m_own);
            Refresh();
        } else if (head.substr(0, 3) == "\xEF\xBB\xBF") {
            m_pos = 3;
        }
    }

    // True when `n` more bytes are there to be looked at.
    bool Has(std::size_t n) { return m_pos + n <= m_size || Fill(n); }
    // The byte `i` ahead; only after Has(i + 1).
    char At(std::size_t i) const { return m_data[m_pos + i]; }
    void Skip(std::size_t n) { m_pos += n; }
    // Marks where a token starts: what lies before it is not needed any more.
    void Mark() { m_mark = m_pos; }
    std::string_view Marked() const { return {m_data + m_mark, m_pos - m_mark}; }

private:
    void Refresh() {
        m_data = m_own.data();
        m_size = m_own.size();
    }

    bool Fill(std::size_t n) {
        constexpr std::size_t kPiece = 64 * 1024;
        if (!m_input) return false;
        // What was read before the mark goes first, so that only the unread part is held.
        if (m_mark > 0) {
            m_own.erase(0, m_mark);
            m_pos -= m_mark;
            m_mark = 0;
        }
        char piece[kPiece];
        while (!m_end && m_own.size() < m_pos + n) {
            const std::size_t got = m_input->Read(piece, kPiece);
            m_end = got == 0;
            if (m_utf16)
                AppendUtf16({piece, got}, m_bigEndian, m_end, m_pending, m_own);
            else
                m_own.append(piece, got);
        }
        Refresh();
        return m_pos + n <= m_size;
    }

    SourceInput* m_input = nullptr;
    std::string m_own;  // the text read from the input, or a whole UTF-16 text turned into UTF-8
    const char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
    std::size_t m_mark = 0;
    bool m_end = false;
    bool m_utf16 = false;
    bool m_bigEndian = false;
    std::string m_pending;  // UTF-16 bytes that end inside a character
};

// Splits source text into tokens, one at a time, skipping blanks and comments and counting lines
// (LF, CR LF and a lone CR each end one).
class Lexer {
public:
    explicit Lexer(Text& text) : m_text(text) {}

    Token Next() {
        if (!SkipBlanksAndComments()) return {Token::OpenComment, {}, m_commentLine};
        Token t{Token::End, {}, m_line};
        if (!m_text.Has(1)) return t;
        m_text.Mark();
        const char c = m_text.At(0);
        bool tooLong = false;
        if (IsLetter(c)) {
            t.kind = Token::Word;
            m_text.Skip(1);
            tooLong = SkipNameCharacters();
            if (m_text.Has(1) && m_text.At(0) == '$') m_text.Skip(1);
        } else if (IsDigit(c) ||
                   (c == '&' && m_text.Has(2) && (m_text.At(1) == 'H' || m_text.At(1) == 'h'))) {
            t.kind = Token::Number;
            m_text.Skip(1);
            tooLong = SkipNameCharacters();
        } else {
            t.kind = std::string_view("[]{}=,;()+-").find(c) != std::string_view::npos
                         ? Token::Punct
                         : Token::Bad;
            m_text.Skip(1);
        }
        if (tooLong || m_text.Marked().size() > kMaxTokenBytes)
            t.kind = Token::TooLong;
        else
            t.text = m_text.Marked();
        return t;
    }

private:
    // Letters and digits; true when they ran past kMaxTokenBytes, in which case the rest was
    // skipped without being held.
    bool SkipNameCharacters() {
        bool tooLong = false;
        while (m_text.Has(1) && (IsLetter(m_text.At(0)) || IsDigit(m_text.At(0)))) {
            m_text.Skip(1);
            if (!tooLong && m_text.Marked().size() > kMaxTokenBytes) tooLong = true;
            if (tooLong) m_text.Mark();
        }
        return tooLong;
    }

    void LineEnd() {
        if (m_text.At(0) == '\r' && m_text.Has(2) && m_text.At(1) == '\n') m_text.Skip(1);
        m_text.Skip(1);
        ++m_line;
    }

    bool IsNewline() const { return m_text.At(0) == '\n' || m_text.At(0) == '\r'; }

    // False when a "/*" comment runs to the end of the text.
    bool SkipBlanksAndComments() {
        for (;;) {
            m_text.Mark();
            if (!m_text.Has(1)) return true;
            const char c = m_text.At(0);
            if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
                m_text.Skip(1);
            } else if (IsNewline()) {
                LineEnd();
            } else if (c == '/' && m_text.Has(2) && m_text.At(1) == '/') {
                m_text.Skip(2);
                while (m_text.Has(1) && !IsNewline()) {
                    m_text.Skip(1);
                    m_text.Mark();
                }
            } else if (c == '/' && m_text.Has(2) && m_text.At(1) == '*') {
                m_commentLine = m_line;
                m_text.Skip(2);
                for (;;) {
                    m_text.Mark();
                    if (!m_text.Has(1)) return false;
                    if (m_text.At(0) == '*' && m_text.Has(2) && m_text.At(1) == '/') {
                        m_text.Skip(2);
                        break;
                    }
                    if (IsNewline())
                        LineEnd();
                    else
                        m_text.Skip(1);
                }
            } else {
                return true;
            }
        }
    }

    Text& m_text;
    int m_line = 1;
    int m_commentLine = 1;
};

bool IsPunct(const Token& t, char c) {
    return t.kind == Token::Punct && t.text[0] == c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The value of a number token: "0x" hexadecimal, "&H" hexadecimal (BASIC), a leading 0 octal
// (C, as a C compiler reads it: 010 is 8), else decimal. A value too large for long long
// answers LLONG_MAX; nullopt when the token is not a number in the dialect.
std::optional<long long> NumberValue(std::string_view t, bool c) {
    int base = 10;
    std::size_t skip = 0;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        skip = 2;
    } else if (!c && t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h')) {
        base = 16;
        skip = 2;
    } else if (c && t.size() > 1 && t[0] == '0') {
        base = 8;
        skip = 1;
    }
    const char* first = t.data() + skip;
    const char* last = t.data() + t.size();
    long long value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value, base);
    if (ptr != last) return std::nullopt;
    if (ec == std::errc::result_out_of_range) return LLONG_MAX;
    if (ec != std::errc()) return std::nullopt;
    return value;
}

// "1 value", "3 values".
std::string ValuesText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " value" : " values");
}

std::string SizeText(long long width, long long height) {
    return std::to_string(width) + " × " + std::to_string(height);
}

// A BASIC string's name taken apart: "str_12$" is the stem "str" and the number "12", "str2_0$"
// the stem "str2" and the number "0", "a$" the stem "a" and no number.
struct BasicName {
    std::string stem;
    std::string_view number;
};
BasicName NameStem(std::string_view name) {
    if (!name.empty() && name.back() == '$') name.remove_suffix(1);
    std::size_t digits = name.size();
    while (digits > 0 && IsDigit(name[digits - 1]))
        --digits;
    const std::string_view number = name.substr(digits);
    name = name.substr(0, digits);
    if (!number.empty() && !name.empty() && name.back() == '_') name.remove_suffix(1);
    std::string stem(name);
    for (char& c : stem)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return {stem, number};
}

// True when `name` starts the next picture of a BASIC sheet, whose current picture's first name
// has the stem `stem`: it names row 0 ("...0$") and its stem is another ("str2_0$" after
// "str0$", "str_1$"). Names are compared without regard to case, as BASIC does.
bool StartsAnotherPicture(const std::string& stem, std::string_view name) {
    // Most names are not row 0: told without taking the name apart.
    if (name.size() < 2 || name[name.size() - 2] != '0') return false;
    const BasicName parts = NameStem(name);
    return parts.number == "0" && parts.stem != stem;
}

// A row of a Save form: the line it starts on and its number of values.
struct Row {
    int line = 0;
    std::size_t count = 0;
};

// One show_image call.
struct Call {
    int line = 0;
    long long x = 0, y = 0, width = 0, height = 0;
    Token target;
};

// A BASIC string variable's assignment: its values are values[first, first + count) (fewer
// than kMaxPictureBytes, so 32 bits hold them).
struct Variable {
    int line = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// The most a Save form holds: Save writes pictures of at most the screen's size.
constexpr std::size_t kMaxSaveBytes = std::size_t(SCREEN_WIDTH / 8) * SCREEN_HEIGHT;
// The most string variables of distinct names a BASIC text may assign, and the most bytes their
// names may take: each is held until the end of the text, since a later call may draw it, and
// these keep what they hold under 16 MiB. Four times the rows show_image can draw leaves room
// for texts that assign many more variables than they draw.
constexpr std::size_t kMaxVariables = 4 * std::size_t(kMaxSide);
constexpr std::size_t kMaxNameBytes = 4 * 1024 * 1024;

class Reader {
public:
    Reader(Text& text, std::string_view name, std::optional<Size> size)
        : m_lexer(text), m_name(name), m_size(size) {
        m_next = m_lexer.Next();
    }

    // Every picture of the text, in order: a sheet is the pictures' texts one after the other.
    SourceSheetResult ReadSheet() {
        if (m_size && !Drawable(m_size->width, m_size->height))
            return RefuseAll("a " + SizeText(m_size->width, m_size->height) +
                             " picture cannot be read");
        std::vector<SourcePicture> pictures;
        do {
            SourceReadResult one = ReadPicture();
            if (!one) return one;
            if (pictures.size() == kMaxSheetPictures)
                return RefuseAll("more than " + std::to_string(kMaxSheetPictures) +
                                 " pictures, more than a sheet holds");
            pictures.push_back(std::move(one.source()));
        } while (m_next.kind != Token::End);
        return SourceSheetResult(std::move(pictures));
    }

private:
    // One picture; the next token is then the end of the text or where the next picture starts.
    SourceReadResult ReadPicture() {
        if (m_next.kind == Token::Word && m_next.text.back() == '$') return ReadBasic();
        // A text that starts with the call has nothing for it to draw.
        if (m_next.kind == Token::Word && !EqualsNoCase(m_next.text, "show_image")) return ReadC();
        return Expected("an array (\"name[] = {\") or a string variable (\"name$ =\")");
    }

    static bool Drawable(long long width, long long height) {
        return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
               mono::ByteCount(int(width), int(height)) <= kMaxPictureBytes;
    }

    Token Take() {
        Token t = std::move(m_next);
        m_next = m_lexer.Next();
        return t;
    }
    bool TakePunct(char c) {
        if (!IsPunct(m_next, c)) return false;
        Take();
        return true;
    }

    SourceReadResult RefuseAll(const std::string& what, bool sizeNeeded = false) const {
        return SourceReadResult::Refusal(std::string(m_name) + ": " + what, sizeNeeded);
    }
    SourceReadResult RefuseAt(int line, const std::string& what, bool sizeNeeded = false) const {
        return SourceReadResult::Refusal(
            std::string(m_name) + ", line " + std::to_string(line) + ": " + what, sizeNeeded);
    }
    // The refusal for a next token that is not `what`; an unclosed comment says so instead.
    SourceReadResult Expected(const std::string& what) const {
        if (m_next.kind == Token::OpenComment)
            return RefuseAt(m_next.line, "the comment \"/*\" is not closed");
        if (m_next.kind == Token::TooLong)
            return RefuseAt(m_next.line, "a name or number of more than " +
                                             std::to_string(kMaxTokenBytes) + " characters");
        return RefuseAt(m_next.line, "expected " + what);
    }

    // The Take functions below answer nullopt on a refusal, which they keep for Refused().
    std::nullopt_t Fail(SourceReadResult refusal) {
        m_refusal = std::move(refusal);
        return std::nullopt;
    }
    SourceReadResult Refused() { return std::move(*m_refusal); }

    // A byte value (0 to 255) from the next token, bit-reversed.
    std::optional<std::uint8_t> TakeByte(bool c) {
        const Token t = Take();
        const std::optional<long long> v = NumberValue(t.text, c);
        if (!v) return Fail(RefuseAt(t.line, std::string(t.text) + " is not a number"));
        if (*v > 255)
            return Fail(RefuseAt(t.line, std::string(t.text) + " is not a byte (0 to 255)"));
        return ReverseBits(std::uint8_t(*v));
    }

    // show_image's argument `what`: a whole number, with an optional minus sign, in int's range.
    std::optional<long long> TakeInt(bool c, const char* what) {
        const bool negative = TakePunct('-');
        if (m_next.kind != Token::Number)
            return Fail(Expected(std::string("show_image's ") + what));
        const Token t = Take();
        const std::optional<long long> v = NumberValue(t.text, c);
        if (!v) return Fail(RefuseAt(t.line, std::string(t.text) + " is not a number"));
        const long long value = negative ? -*v : *v;
        if (value < INT_MIN || value > INT_MAX)
            return Fail(RefuseAt(t.line, std::string("show_image's ") + what + " is out of range"));
        return value;
    }

    // show_image(x, y, width, height, target), an optional ";" after it.
    std::optional<Call> TakeCall(bool c) {
        Call call;
        call.line = Take().line;
        if (!TakePunct('(')) return Fail(Expected("'('"));
        long long* args[] = {&call.x, &call.y, &call.width, &call.height};
        const char* names[] = {"x", "y", "width", "height"};
        for (int i = 0; i < 4; ++i) {
            const std::optional<long long> v = TakeInt(c, names[i]);
            if (!v) return std::nullopt;
            *args[i] = *v;
            if (!TakePunct(',')) return Fail(Expected("','"));
        }
        if (m_next.kind != Token::Word) return Fail(Expected("the name of the picture to draw"));
        call.target = Take();
        if (!TakePunct(')')) return Fail(Expected("')'"));
        TakePunct(';');
        if (!Drawable(call.width, call.height))
            return Fail(RefuseAt(call.line, "show_image cannot draw a " +
                                                SizeText(call.width, call.height) + " picture"));
        return call;
    }

    // The picture of a Save form: its rows tell the size (whole bytes wide, a row a line or a
    // variable), or the given size does. `rows` may stop after kMaxSaveBytes + 1 rows: more are
    // too many anyway.
    SourceReadResult FromRows(const std::vector<Row>& rows, std::vector<std::uint8_t> values,
                              OutputForm form) const {
        if (m_size) {
            if (values.size() != mono::ByteCount(m_size->width, m_size->height))
                return RefuseAll(CountText(values.size(), m_size->width, m_size->height));
            if (TooLargeForScreen(m_size->width, m_size->height))
                return RefuseAll("a " + SizeText(m_size->width, m_size->height) +
                                 " picture is larger than the " + ScreenText() + SaveHolds());
            return SourcePicture{Picture(m_size->width, m_size->height, std::move(values)), form,
                                 std::nullopt};
        }
        if (values.size() > kMaxSaveBytes)
            return RefuseAll(ValuesText(values.size()) + ", more than the " +
                             std::to_string(kMaxSaveBytes) + " of a " + ScreenText() +
                             " picture, the largest that a Save form holds");
        const std::size_t perRow = rows.front().count;
        for (const Row& row : rows) {
            if (row.count != perRow)
                return RefuseAt(row.line,
                                ValuesText(row.count) + " in this row, " + std::to_string(perRow) +
                                    " in the first: the rows differ, so the picture's size "
                                    "must be given",
                                true);
        }
        // Every value is a whole byte of eight pixels.
        const int width = mono::FirstColumnOf(int(perRow));
        const int height = int(rows.size());
        if (TooLargeForScreen(width, height))
            return RefuseAll("the rows make a " + SizeText(width, height) +
                                 " picture, larger than the " + ScreenText() + SaveHolds() +
                                 ", so the picture's size must be given",
                             true);
        return SourcePicture{Picture(width, height, std::move(values)), form, std::nullopt};
    }

    SourceReadResult TooManyValues() const {
        return RefuseAll("more than " + std::to_string(kMaxPictureBytes) +
                         " values, more than any picture that can be read holds");
    }

    static std::string ScreenText() { return SizeText(SCREEN_WIDTH, SCREEN_HEIGHT); }
    static std::string SaveHolds() { return " that a Save form holds"; }

    static std::string CountText(std::size_t count, long long width, long long height) {
        return ValuesText(count) + " for a " + SizeText(width, height) + " picture";
    }

    std::optional<SourceReadResult> CheckGivenSize(const Call& call) const {
        if (m_size && (m_size->width != call.width || m_size->height != call.height))
            return RefuseAll("show_image draws a " + SizeText(call.width, call.height) +
                             " picture, not the " + SizeText(m_size->width, m_size->height) +
                             " given");
        return std::nullopt;
    }

    SourceReadResult ReadC() {
        // Type words and qualifiers, the last word the array's name. After a picture, words that
        // do not start another array are what the picture before cannot be followed by.
        const int firstLine = m_next.line;
        Token name;
        while (m_next.kind == Token::Word)
            name = Take();
        if (m_after && !IsPunct(m_next, '['))
            return m_next.kind == Token::OpenComment || m_next.kind == Token::TooLong
                       ? Expected("'['")
                       : RefuseAt(firstLine, std::string("expected ") + m_after);
        if (!TakePunct('[')) return Expected("'['");
        std::optional<long long> declared;
        if (m_next.kind == Token::Number) {
            const Token t = Take();
            declared = NumberValue(t.text, true);
            if (!declared) return RefuseAt(t.line, std::string(t.text) + " is not a number");
        }
        if (!TakePunct(']')) return Expected("']'");
        if (!TakePunct('=')) return Expected("'='");
        const int braceLine = m_next.line;
        if (!TakePunct('{')) return Expected("'{'");

        std::vector<std::uint8_t> values;
        std::vector<Row> rows;
        for (;;) {
            if (TakePunct('}')) break;
            if (m_next.kind != Token::Number) return Expected("a value or '}'");
            const int line = m_next.line;
            const std::optional<std::uint8_t> v = TakeByte(true);
            if (!v) return Refused();
            if (values.size() == kMaxPictureBytes) return TooManyValues();
            values.push_back(*v);
            // The rows matter for a Save form alone, which holds few.
            if (rows.empty() || rows.back().line != line) {
                if (rows.size() <= kMaxSaveBytes) rows.push_back({line, 0});
            }
            if (rows.back().line == line) ++rows.back().count;
            if (TakePunct(',')) continue;
            if (TakePunct('}')) break;
            return Expected("',' or '}'");
        }
        if (values.empty()) return RefuseAt(braceLine, "the array holds no values");
        if (declared && std::size_t(*declared) != values.size())
            return RefuseAt(name.line, "the array is declared with " + std::to_string(*declared) +
                                           " values but holds " + std::to_string(values.size()));
        TakePunct(';');

        m_after = "show_image or the end of the text";
        if (m_next.kind == Token::End || StartsAnotherArray())
            return FromRows(rows, std::move(values), OutputForm::C);
        if (m_next.kind != Token::Word || m_next.text != "show_image") return Expected(m_after);
        const std::optional<Call> taken = TakeCall(true);
        if (!taken) return Refused();
        const Call& call = *taken;
        if (call.target.text != name.text)
            return RefuseAt(call.target.line, "show_image draws " + std::string(call.target.text) +
                                                  ", not the array " + std::string(name.text));
        m_after = "the end of the text";
        if (m_next.kind != Token::End && !StartsAnotherArray()) return Expected(m_after);
        if (auto refusal = CheckGivenSize(call)) return *refusal;
        const int width = int(call.width), height = int(call.height);
        if (values.size() != mono::ByteCount(width, height))
            return RefuseAll(CountText(values.size(), width, height));
        return SourcePicture{Picture(width, height, std::move(values)), OutputForm::CExport,
                             ScreenPosition{int(call.x), int(call.y)}};
    }

    // The next token may start another C picture of a sheet: a word that is not show_image and
    // not a BASIC string.
    bool StartsAnotherArray() const {
        return m_next.kind == Token::Word && m_next.text.back() != '$' &&
               m_next.text != "show_image";
    }

    SourceReadResult ReadBasic() {
        static const std::string kStatement = "a string variable (\"name$ =\") or show_image";
        // Every assignment's values in order: all of them are the picture of a Save form.
        std::vector<std::uint8_t> values;
        std::vector<Row> rows;  // the first assignments, as the rows of a Save form
        // Each name's last assignment so far, which the next call of that name draws.
        std::unordered_map<std::string, Variable> latest;
        std::size_t nameBytes = 0;
        // The calls, each drawing its row as it comes: the first, the rows drawn, and the first
        // fault found in a call (shown after the faults of the whole, as they are found first).
        std::optional<Call> first;
        std::size_t calls = 0;
        std::vector<std::uint8_t> bytes;
        bool onePosition = true;
        std::optional<SourceReadResult> callFault;
        std::string stem;  // of the picture's first name
        while (m_next.kind != Token::End) {
            if (m_next.kind == Token::Word && EqualsNoCase(m_next.text, "show_image")) {
                const std::optional<Call> call = TakeCall(false);
                if (!call) return Refused();
                if (!first) first = *call;
                ++calls;
                if (!callFault)
                    callFault =
                        DrawRow(*call, *first, calls - 1, latest, values, bytes, onePosition);
                continue;
            }
            if (m_next.kind != Token::Word || m_next.text.back() != '$')
                return Expected(kStatement);
            if (!latest.empty() && StartsAnotherPicture(stem, m_next.text)) break;
            if (latest.empty()) stem = NameStem(m_next.text).stem;
            const Token name = Take();
            if (!TakePunct('=')) return Expected("'='");
            Variable variable{name.line, std::uint32_t(values.size()), 0};
            do {
                if (m_next.kind != Token::Word || !EqualsNoCase(m_next.text, "chr$"))
                    return Expected("chr$(");
                Take();
                if (!TakePunct('(')) return Expected("'('");
                if (m_next.kind != Token::Number) return Expected("a value");
                const std::optional<std::uint8_t> v = TakeByte(false);
                if (!v) return Refused();
                if (values.size() == kMaxPictureBytes) return TooManyValues();
                values.push_back(*v);
                ++variable.count;
                if (!TakePunct(')')) return Expected("')'");
            } while (TakePunct('+'));
            TakePunct(';');
            if (rows.size() <= kMaxSaveBytes) rows.push_back({variable.line, variable.count});
            const auto [at, added] = latest.insert_or_assign(name.text, variable);
            if (added) {
                nameBytes += at->first.size();
                if (latest.size() > kMaxVariables || nameBytes > kMaxNameBytes)
                    return RefuseAt(name.line, "more string variables than a picture can use (" +
                                                   std::to_string(kMaxVariables) + " names)");
            }
        }

        if (!first) return FromRows(rows, std::move(values), OutputForm::Basic);

        if (first->height != 1)
            return RefuseAt(first->line,
                            "a string is drawn 1 row high, not " + std::to_string(first->height));
        const Call size{0, 0, 0, first->width, (long long)calls, {}};
        if (auto refusal = CheckGivenSize(size)) return *refusal;
        if (!Drawable(size.width, size.height))
            return RefuseAll("show_image draws a " + SizeText(size.width, size.height) +
                             " picture, too large to read");
        if (callFault) return std::move(*callFault);
        std::optional<ScreenPosition> position;
        if (onePosition) position = ScreenPosition{int(first->x), int(first->y)};
        return SourcePicture{Picture(int(first->width), int(calls), std::move(bytes)),
                             OutputForm::BasicExport, position};
    }

    // Checks the call that draws row `j` and appends the row it draws to `bytes`; the refusal
    // when it cannot be drawn. Rows past the largest picture are checked but not kept: the
    // picture is refused as too large then.
    std::optional<SourceReadResult> DrawRow(const Call& call, const Call& first, std::size_t j,
                                            const std::unordered_map<std::string, Variable>& latest,
                                            const std::vector<std::uint8_t>& values,
                                            std::vector<std::uint8_t>& bytes,
                                            bool& onePosition) const {
        if (call.height != 1)
            return RefuseAt(call.line,
                            "a string is drawn 1 row high, not " + std::to_string(call.height));
        if (call.width != first.width)
            return RefuseAt(call.line, "this row is drawn " + std::to_string(call.width) +
                                           " pixels wide, the first " +
                                           std::to_string(first.width));
        const auto found = latest.find(call.target.text);
        if (found == latest.end())
            return RefuseAt(call.target.line,
                            call.target.text + " is not assigned before show_image");
        const Variable& variable = found->second;
        const int width = int(first.width);
        if (variable.count != std::size_t(mono::BytesPerRow(width)))
            return RefuseAt(variable.line, found->first + " holds " + ValuesText(variable.count) +
                                               " for a row " + std::to_string(width) +
                                               " pixels wide");
        if (j < std::size_t(kMaxSide) && bytes.size() + variable.count <= kMaxPictureBytes)
            bytes.insert(bytes.end(), values.begin() + std::ptrdiff_t(variable.first),
                         values.begin() + std::ptrdiff_t(variable.first + variable.count));
        onePosition = onePosition && call.x == first.x && call.y == first.y + (long long)j;
        return std::nullopt;
    }

    Lexer m_lexer;
    Token m_next;
    std::string_view m_name;
    std::optional<Size> m_size;
    std::optional<SourceReadResult> m_refusal;
    // What may follow the picture read last, for the refusal when a following text does not
    // start another picture; null before the first picture ends.
    const char* m_after = nullptr;
};

}  // namespace

bool StartsLikeSourceText(std::string_view head) {
    Text text(head);
    Lexer lexer(text);
    Token t = lexer.Next();
    if (t.kind != Token::Word) return false;
    if (t.text.back() == '$') {
        t = lexer.Next();
        if (!IsPunct(t, '=')) return false;
        t = lexer.Next();
        return t.kind == Token::Word && EqualsNoCase(t.text, "chr$") && IsPunct(lexer.Next(), '(');
    }
    while (t.kind == Token::Word)
        t = lexer.Next();
    if (!IsPunct(t, '[')) return false;
    t = lexer.Next();
    if (t.kind == Token::Number) t = lexer.Next();
    if (!IsPunct(t, ']')) return false;
    return IsPunct(lexer.Next(), '=') && IsPunct(lexer.Next(), '{');
}

InputKind ClassifyInput(std::string_view head) {
    if (head.empty()) return InputKind::Empty;
    if (head.substr(0, 2) == "BM") {
        const auto u32 = [head](std::size_t at) {
            return std::uint32_t(std::uint8_t(head[at])) |
                   std::uint32_t(std::uint8_t(head[at + 1])) << 8 |
                   std::uint32_t(std::uint8_t(head[at + 2])) << 16 |
                   std::uint32_t(std::uint8_t(head[at + 3])) << 24;
        };
        // The reader takes the 40-byte header (and longer ones) with uncompressed pixels.
        constexpr std::size_t kInfoSize = 14, kCompression = 30;
        if (head.size() >= kCompression + 4 && (u32(kInfoSize) < 40 || u32(kCompression) != 0))
            return InputKind::BitmapForImport;
        return InputKind::Bitmap;
    }
    return StartsLikeSourceText(head) ? InputKind::SourceText : InputKind::Picture;
}

SourceSheetResult ReadSourceSheet(std::string_view text, std::string_view name,
                                  std::optional<Size> size) {
    Text whole(text);
    return Reader(whole, name, size).ReadSheet();
}

SourceSheetResult ReadSourceSheet(SourceInput& input, std::string_view name,
                                  std::optional<Size> size) {
    Text pieces(input);
    return Reader(pieces, name, size).ReadSheet();
}

SourceReadResult ReadSourceText(std::string_view text, std::string_view name,
                                std::optional<Size> size) {
    return ReadSourceSheet(text, name, size).First();
}

SourceReadResult ReadSourceText(SourceInput& input, std::string_view name,
                                std::optional<Size> size) {
    return ReadSourceSheet(input, name, size).First();
}

SourceReadResult SourceSheetResult::First() && {
    if (!ok()) return SourceReadResult::Refusal(std::move(m_message), m_sizeNeeded);
    return std::move(m_pictures.front());
}

std::size_t StreamSourceInput::Read(char* buffer, std::size_t max) {
    if (m_overflowed || !m_in) return 0;
    // One byte past the limit tells a longer text from one of exactly the limit.
    const std::size_t want = std::min(max, m_limit + 1 - m_consumed);
    m_in.read(buffer, std::streamsize(want));
    const auto got = std::size_t(m_in.gcount());
    m_consumed += got;
    if (m_consumed > m_limit) {
        m_overflowed = true;
        return 0;
    }
    return got;
}

}  // namespace pictoma
