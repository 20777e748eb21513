// libFuzzer target for the source text reader: any text is read or refused, never a crash, an
// overrun or a hang. A text that is read gives a consistent picture; read again with that
// picture's size, or a piece at a time, it gives the same; written again in its form, the text
// reads back the same.
//
// The input's first byte chooses: bit 0, a size follows in the next two bytes (width and height,
// 1..256 each); bits 1-3, the size of the pieces the text is handed out in (1..8 bytes).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "OutputForms.h"
#include "SourceReader.h"

namespace {

using namespace pictoma;

class PieceInput final : public SourceInput {
public:
    PieceInput(std::string_view text, std::size_t piece) : m_text(text), m_piece(piece) {}
    std::size_t Read(char* buffer, std::size_t max) override {
        const std::size_t n = std::min({max, m_piece, m_text.size()});
        m_text.copy(buffer, n);
        m_text.remove_prefix(n);
        return n;
    }

private:
    std::string_view m_text;
    std::size_t m_piece;
};

void Check(bool holds) {
    if (!holds) std::abort();
}

bool Same(const SourceReadResult& a, const SourceReadResult& b) {
    if (a.ok() != b.ok()) return false;
    if (!a.ok()) return a.message() == b.message() && a.sizeNeeded() == b.sizeNeeded();
    return a.source().picture == b.source().picture && a.source().form == b.source().form &&
           a.source().position == b.source().position;
}

// The text of `source` in its own form.
std::string Written(const SourcePicture& source) {
    const OutputFormInfo& form = InfoOf(source.form);
    return form.text ? form.text(source.picture, source.position.value_or(ScreenPosition{0, 0}), 1)
                     : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    std::size_t skip = 1;
    std::optional<Size> given;
    if ((flags & 1) && size >= 3) {
        given = Size{data[1] + 1, data[2] + 1};
        skip = 3;
    }
    const std::string_view text(reinterpret_cast<const char*>(data) + skip, size - skip);

    const SourceReadResult read = ReadSourceText(text, "fuzz.txt", given);
    PieceInput pieces(text, std::size_t((flags >> 1) & 7) + 1);
    Check(Same(read, ReadSourceText(pieces, "fuzz.txt", given)));
    if (!read) {
        Check(!read.message().empty());
        return 0;
    }
    const SourcePicture& source = read.source();
    const Picture& p = source.picture;
    Check(p.width >= 1 && p.height >= 1 && p.bytes.size() == mono::ByteCount(p.width, p.height));
    // Export C always tells where it draws, Export BASIC when its rows lie under each other,
    // the Save forms never.
    Check(source.form == OutputForm::BasicExport ||
          source.position.has_value() == (source.form == OutputForm::CExport));

    const Size own{p.width, p.height};
    const SourceReadResult again = ReadSourceText(text, "fuzz.txt", own);
    Check(again.ok() && again.source().picture == p);

    // With the size: a Save form's rows tell only whole bytes across.
    const SourceReadResult back = ReadSourceText(Written(source), "fuzz.txt", own);
    Check(back.ok() && back.source().picture == p && back.source().form == source.form);
    return 0;
}
