/*
 * Keeps documents and their views linked in both directions, so either side may be destroyed
 * first. Each side nulls or removes the other's pointer. NewDocument and OpenDocument run the
 * overridable On… step and then give every view its initial update. Opening checks the path before
 * reading, and reports failures through the message sink if one is set. CommandRouter builds the
 * chain that commands are offered to: the active view, its document, the frame, then the
 * application.
 */
#include "Document.h"

#include "InputFile.h"
#include "PathText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace pictoma {

ViewBase::~ViewBase() {
    // Detaches from a document that still lives, so its list never keeps a pointer to a destroyed
    // view.
    if (m_pDocument) m_pDocument->RemoveView(*this);
}

void ViewBase::OnInitialUpdate() {
    OnUpdate(nullptr, 0);
}

DocumentBase::~DocumentBase() {
    // Clears each view's back pointer, so a view destroyed later does not call RemoveView on this
    // destroyed document.
    for (ViewBase* view : m_views)
        view->m_pDocument = nullptr;
}

void DocumentBase::AddView(ViewBase& view) {
    // Adding a view twice is a no-op, so the list holds each view at most once. A view moved from
    // another document is first removed there.
    if (view.m_pDocument == this) return;
    if (view.m_pDocument) view.m_pDocument->RemoveView(view);
    m_views.push_back(&view);
    view.m_pDocument = this;
}

void DocumentBase::RemoveView(ViewBase& view) {
    auto it = std::find(m_views.begin(), m_views.end(), &view);
    if (it == m_views.end()) return;
    m_views.erase(it);
    view.m_pDocument = nullptr;
}

void DocumentBase::UpdateAllViews(ViewBase* sender, long hint) {
    // Copy: a view may attach or detach views while it updates.
    const std::vector<ViewBase*> views = m_views;
    for (ViewBase* view : views)
        if (view != sender) view->OnUpdate(sender, hint);
}

void DocumentBase::SendInitialUpdate() {
    const std::vector<ViewBase*> views = m_views;
    for (ViewBase* view : views)
        view->OnInitialUpdate();
}

bool DocumentBase::NewDocument() {
    if (!OnNewDocument()) return false;
    SendInitialUpdate();
    return true;
}

bool DocumentBase::OpenDocument(const std::string& path) {
    // The path name is set only after a successful read, so a failed open leaves the title and
    // path unchanged.
    if (!OnOpenDocument(path)) return false;
    SetPathName(path);
    SendInitialUpdate();
    return true;
}

bool DocumentBase::OnNewDocument() {
    m_strPathName.clear();
    m_bModified = false;
    return true;
}

bool DocumentBase::OnOpenDocument(const std::string& path) {
    std::string reason;
    std::error_code ec;
    if (path.empty()) {
        reason = "no file name was given";
    } else if (std::filesystem::is_directory(path, ec)) {
        reason = "it is a folder";
    } else if (std::string problem = NonRegularInputProblem(path); !problem.empty()) {
        // Opening a FIFO would wait for a writer and hang the window.
        if (m_pMessages) m_pMessages->Message(problem, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    } else {
        // Cleared so that an errno left by earlier calls is not reported as the reason this open
        // failed.
        errno = 0;
        std::ifstream in(PathFromText(path), std::ios::binary);
        if (in) {
            Serialize(in);
            m_bModified = false;
            return true;
        }
        reason = errno != 0 ? std::strerror(errno) : "it cannot be read";
    }
    if (m_pMessages)
        m_pMessages->Message("Cannot open \"" + path + "\": " + reason, MsgIcon::Warning,
                             MsgButtons::Ok);
    return false;
}

void DocumentBase::Serialize(std::istream&) {}

void ViewBase::OnUpdateArea(const Rect&) {}

void DocumentBase::UpdateArea(const Rect& area) {
    for (ViewBase* view : m_views)
        view->OnUpdateArea(area);
}

std::string DocumentBase::GetTitle() const {
    if (m_strPathName.empty()) return kUntitledTitle;
    return TextFromPath(PathFromText(m_strPathName).filename());
}

// The order is the order commands are offered in. Without an active view, the route starts at the
// frame.
std::vector<CommandTarget*> CommandRouter::Route() const {
    std::vector<CommandTarget*> route;
    if (m_pActiveView) {
        route.push_back(m_pActiveView);
        if (DocumentBase* doc = m_pActiveView->GetDocument()) route.push_back(doc);
    }
    if (m_pFrame) route.push_back(m_pFrame);
    if (m_pApp) route.push_back(m_pApp);
    return route;
}

CommandUi CommandRouter::Query(CommandId id) const {
    const std::vector<CommandTarget*> route = Route();
    return QueryCommand(id, route);
}

bool CommandRouter::Dispatch(CommandId id) const {
    const std::vector<CommandTarget*> route = Route();
    return DispatchCommand(id, route);
}

}  // namespace pictoma
