/*
 * Tests drive a real CPictomaDoc through FakeHost and FakeView. Each dialog answer is queued
 * before the call that needs it, and Pop takes answers in order. The recording vectors are then
 * checked after the call. GreyBmp and WriteFile build bitmap files on disk for the document to
 * open, and ReadFile reads back what it saves.
 */
#pragma once
// Test doubles for the document: a scripted host that records every dialog and message and answers
// from queues, views that record what the document asked of them, and small bitmap files.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PictomaDoc.h"
#include "ScriptedSink.h"

namespace pictoma::test {

// One ShowExport call, with the pixel bytes copied out so they outlive the request.
struct ExportCall {
    std::vector<std::uint8_t> pixels;
    int width, height, x, y;
};

// Every dialog answers from its queue; a dialog shown with an empty queue fails the test.
class FakeHost : public DocumentHost {
public:
    MsgAnswer Message(std::string_view text, MsgIcon icon, MsgButtons buttons) override {
        messages.push_back({std::string(text), icon, buttons});
        // Messages with only an Ok button take no answer from the queue and always report Ok.
        if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
        if (answers.empty()) {
            ADD_FAILURE() << "unscripted question: " << text;
            // A question with no scripted answer is treated as No after the test has been failed.
            return MsgAnswer::No;
        }
        return Pop(answers);
    }
    std::optional<Size> AskSize(Size preset) override {
        // The preset is recorded even when the queue is empty, so tests can check it after a
        // failure.
        sizePresets.push_back(preset);
        if (sizes.empty()) ADD_FAILURE() << "unscripted size dialog";
        return sizes.empty() ? std::nullopt : Pop(sizes);
    }
    std::optional<ThresholdChoice> AskThreshold(int current) override {
        thresholdPresets.push_back(current);
        if (thresholds.empty()) ADD_FAILURE() << "unscripted threshold dialog";
        return thresholds.empty() ? std::nullopt : Pop(thresholds);
    }
    std::optional<SaveChoice> AskSaveFile(const SaveDialogSettings& settings) override {
        saveSettings.push_back(settings);
        if (saves.empty()) ADD_FAILURE() << "unscripted save dialog";
        return saves.empty() ? std::nullopt : Pop(saves);
    }
    bool ShowExport(const ExportRequest& r) override {
        exports.push_back({r.picture.bytes, r.picture.width, r.picture.height, r.x, r.y});
        // Export has no queue; every call returns the same `exportSaves`.
        return exportSaves;
    }
    std::optional<ImportOptions> AskImport(std::shared_ptr<ImportSession>,
                                           const ImportOptions& options) override {
        importPresets.push_back(options);
        if (imports.empty()) ADD_FAILURE() << "unscripted import dialog";
        return imports.empty() ? std::nullopt : Pop(imports);
    }
    void FocusPreview() override { ++focusedPreview; }
    int focusedPreview = 0;
    std::string EditCommandText(EditKind kind, bool redo) const override {
        // Gives the kind's number, for example "Undo 0" for PenStroke, so tests compare with fixed
        // strings.
        return std::string(redo ? "Redo " : "Undo ") + std::to_string(int(kind));
    }
    void CopyToClipboard(const Picture& picture, const std::string& text) override {
        copies.push_back({picture, text});
    }

    // Answer queues, taken from the front in the order the dialogs are shown.
    std::deque<MsgAnswer> answers;
    std::deque<std::optional<Size>> sizes;
    std::deque<std::optional<ThresholdChoice>> thresholds;
    std::deque<std::optional<SaveChoice>> saves;

    std::vector<ShownMessage> messages;
    std::vector<Size> sizePresets;
    std::vector<int> thresholdPresets;
    std::vector<SaveDialogSettings> saveSettings;
    std::vector<ExportCall> exports;
    bool exportSaves = false;
    std::deque<std::optional<ImportOptions>> imports;
    std::vector<ImportOptions> importPresets;  // what the export dialog answers: whether it saved
    std::vector<std::pair<Picture, std::string>> copies;

private:
    template <class Q>
    static typename Q::value_type Pop(Q& q) {
        // The front is copied before it is popped, because `v` must outlive the removal.
        auto v = q.front();
        q.pop_front();
        return v;
    }
};

struct Invalidation {
    Rect rect;
    bool erase;
    bool operator==(const Invalidation&) const = default;
};

// A view that records the document's calls.
class FakeView : public ViewBase {
public:
    void OnInitialUpdate() override { ++initialUpdates; }
    void OnUpdate(ViewBase*, long hint) override {
        ++updates;
        // Any update hint other than 0 fails the test.
        EXPECT_EQ(hint, 0);
    }
    void InvalidateRect(const Rect& rect, bool erase) override {
        invalidated.push_back({rect, erase});
    }
    void SetFocus() override { ++focused; }
    void OnUpdateArea(const Rect& area) override { areas.push_back(area); }

    int initialUpdates = 0;
    int updates = 0;
    int focused = 0;
    std::vector<Invalidation> invalidated;
    std::vector<Rect> areas;  // the parts of the picture said to have changed
};

// A 24-bit bitmap file of w x h grey pixels, grey(x, y) from 0 (black) to 255 (white).
inline std::vector<std::uint8_t> GreyBmp(int w, int h, const std::function<int(int, int)>& grey) {
    std::vector<std::uint8_t> out;
    auto u16 = [&](unsigned v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    auto u32 = [&](unsigned v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // Each row is padded to a multiple of four bytes; for example, w = 5 gives 15 bytes of colour
    // padded to 16.
    const unsigned row = (unsigned(w) * 3 + 3) / 4 * 4;
    out.push_back('B');
    out.push_back('M');
    // The file size counts 54 header bytes plus every padded row.
    u32(54 + row * unsigned(h));
    u32(0);
    u32(54);
    u32(40);
    u32(unsigned(w));
    u32(unsigned(h));
    u16(1);
    u16(24);
    for (int i = 0; i < 6; ++i)
        u32(0);
    for (int y = h - 1; y >= 0; --y) {  // bottom row first
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                out.push_back(std::uint8_t(grey(x, y)));
        // The row is filled with zero bytes up to its padded length.
        out.resize(out.size() + (row - unsigned(w) * 3), 0);
    }
    return out;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace pictoma::test
