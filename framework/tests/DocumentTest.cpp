// Linux/POSIX-only: a FIFO and getpid.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Document.h"

namespace pictoma {
namespace {

// One message as the sink received it, kept so tests can check its wording and icon.
struct Shown {
    std::string text;
    MsgIcon icon;
};

class RecordingSink : public MessageSink {
public:
    // Each message is recorded and answered Ok; the buttons asked for are ignored.
    MsgAnswer Message(std::string_view text, MsgIcon icon, MsgButtons) override {
        shown.push_back({std::string(text), icon});
        return MsgAnswer::Ok;
    }
    std::vector<Shown> shown;
};

class LogView : public ViewBase {
public:
    LogView(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name)), m_log(log) {}
    // Logs ":initial" instead of falling through to OnUpdate, so a test can tell an initial update
    // from a plain one.
    void OnInitialUpdate() override { m_log.push_back(m_name + ":initial"); }
    void OnUpdate(ViewBase* sender, long hint) override {
        // The entry marks a non-null sender and a non-zero hint; UpdateAllViews(&a, 3) reaching b
        // logs "b:update+sender+hint".
        m_log.push_back(m_name + ":update" + (sender ? "+sender" : "") + (hint ? "+hint" : ""));
    }
    void InvalidateRect(const Rect&, bool) override {}
    void SetFocus() override {}

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class CountingDoc : public DocumentBase {
public:
    using DocumentBase::DocumentBase;
    // Only the first line is kept, so a file holding "hello\n" leaves read as "hello".
    void Serialize(std::istream& in) override {
        std::string s;
        std::getline(in, s);
        read = s;
    }
    std::string read;
};

TEST(DocumentViews, UpdateAllViewsSkipsTheSenderAndKeepsOrder) {
    std::vector<std::string> log;
    CountingDoc doc;
    LogView a("a", log), b("b", log);
    doc.AddView(a);
    doc.AddView(b);
    doc.AddView(a);  // twice: still once
    EXPECT_EQ(doc.GetViews().size(), 2u);
    EXPECT_EQ(a.GetDocument(), &doc);

    doc.UpdateAllViews();
    doc.UpdateAllViews(&a, 3);
    // The second call passes a as sender, so only b logs it, with both marks.
    EXPECT_EQ(log, (std::vector<std::string>{"a:update", "b:update", "b:update+sender+hint"}));
}

TEST(DocumentViews, ViewAndDocumentDetachOnDestruction) {
    std::vector<std::string> log;
    CountingDoc doc;
    {
        LogView a("a", log);
        doc.AddView(a);
    }
    // Destroying view a at the end of its block removed it from doc's list.
    EXPECT_TRUE(doc.GetViews().empty());

    LogView b("b", log);
    {
        CountingDoc other;
        other.AddView(b);
        doc.AddView(b);  // moves from `other` to `doc`
        EXPECT_TRUE(other.GetViews().empty());
    }
    EXPECT_EQ(b.GetDocument(), &doc);
}

TEST(DocumentOpen, ReadsTheFileRenamesAndGivesInitialUpdates) {
    const auto path = std::filesystem::temp_directory_path() / "framework_doc_open.txt";
    // The temporary stream is flushed and closed at the end of this statement, before the document
    // opens the file.
    std::ofstream(path, std::ios::binary) << "hello\n";
    std::vector<std::string> log;
    RecordingSink sink;
    CountingDoc doc(&sink);
    LogView a("a", log);
    doc.AddView(a);
    EXPECT_EQ(doc.GetTitle(), kUntitledTitle);

    ASSERT_TRUE(doc.OpenDocument(path.string()));
    EXPECT_EQ(doc.read, "hello");
    EXPECT_EQ(doc.GetPathName(), path.string());
    EXPECT_EQ(doc.GetTitle(), "framework_doc_open.txt");
    // One ":initial" and no ":update": a successful open gives each view only its initial update.
    EXPECT_EQ(log, std::vector<std::string>{"a:initial"});

    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.NewDocument());
    EXPECT_EQ(doc.GetPathName(), "");
    EXPECT_FALSE(doc.IsModified());
    // Neither a successful open nor a New reports anything through the sink.
    EXPECT_TRUE(sink.shown.empty());
    std::filesystem::remove(path);
}

TEST(DocumentOpen, UnreadableFileIsReportedByNameAndChangesNothing) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string missing = (dir / "framework_doc_missing.bmp").string();
    std::vector<std::string> log;
    RecordingSink sink;
    CountingDoc doc(&sink);
    LogView a("a", log);
    doc.AddView(a);
    doc.SetPathName("before.bmp");

    // A file that does not exist and a directory both have to fail, each with its own message.
    for (const std::string& path : {missing, dir.string()}) {
        EXPECT_FALSE(doc.OpenDocument(path));
        ASSERT_FALSE(sink.shown.empty());
        // The message names the failing path in double quotes.
        EXPECT_NE(sink.shown.back().text.find("\"" + path + "\""), std::string::npos);
        EXPECT_EQ(sink.shown.back().icon, MsgIcon::Warning);
    }
    EXPECT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(doc.GetPathName(), "before.bmp");
    // A failed open gives the views no update of any kind.
    EXPECT_TRUE(log.empty());

    // A FIFO (on Windows the console device) would block the window until some writer came
    // along: refused at once.
#ifndef _WIN32
    const auto fifo = dir / ("framework_doc_fifo_" + std::to_string(::getpid()));
    // The FIFO's name carries the process id, so runs at the same time do not collide.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = fifo.string();
#else
    const std::string device = "CON";
#endif
    EXPECT_FALSE(doc.OpenDocument(device));
#ifndef _WIN32
    std::filesystem::remove(fifo);
#endif
    ASSERT_EQ(sink.shown.size(), 3u);
    // A non-regular file gets this exact text, with the path unquoted.
    EXPECT_EQ(sink.shown.back().text, device + " is not a regular file");
    EXPECT_EQ(doc.GetPathName(), "before.bmp");
}

}  // namespace
}  // namespace pictoma
