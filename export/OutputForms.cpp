/*
 * Keeps one table of output forms and answers lookups over it: by form, by command-line name, and
 * the Save and export subsets, each in table order.
 */
#include "OutputForms.h"

#include <algorithm>

#include "SourceText.h"

namespace pictoma {

namespace {

// Order here is the order every list shows. The Save writers ignore the position, while the export
// writers pass at.x and at.y into show_image. PBM and PNG have no text writer and are not read
// back.
constexpr OutputFormInfo kForms[] = {
    {OutputForm::C, "c", "txt", kSaveFilterC, "",
     [](const Picture& p, ScreenPosition, int n) { return MakeSaveTextC(p, n); }, true},
    {OutputForm::Basic, "basic", "txt", kSaveFilterBasic, "",
     [](const Picture& p, ScreenPosition, int n) { return MakeSaveTextBasic(p, n); }, true},
    {OutputForm::CExport, "c-export", "txt", "", "C Format",
     [](const Picture& p, ScreenPosition at, int n) { return MakeIconSourceC(p, at.x, at.y, n); },
     true},
    {OutputForm::BasicExport, "basic-export", "txt", "", "Basic Format",
     [](const Picture& p, ScreenPosition at, int n) {
         return MakeIconSourceBasic(p, at.x, at.y, n);
     },
     true},
    {OutputForm::Pbm, "pbm", "pbm", "", "", nullptr, false},
    {OutputForm::Png, "png", "png", "", "", nullptr, false},
};

}  // namespace

std::span<const OutputFormInfo> OutputForms() {
    return kForms;
}

const OutputFormInfo& InfoOf(OutputForm form) {
    // The match is dereferenced without checking for the end, so every OutputForm value needs an
    // entry in kForms.
    return *std::find_if(std::begin(kForms), std::end(kForms),
                         [form](const OutputFormInfo& info) { return info.form == form; });
}

std::vector<const OutputFormInfo*> SaveForms() {
    std::vector<const OutputFormInfo*> forms;
    // A non-empty saveFilter marks a Save form; here that is C and Basic alone.
    for (const OutputFormInfo& info : kForms)
        if (!info.saveFilter.empty()) forms.push_back(&info);
    return forms;
}

std::vector<const OutputFormInfo*> ExportForms() {
    std::vector<const OutputFormInfo*> forms;
    for (const OutputFormInfo& info : kForms)
        if (!info.exportLabel.empty()) forms.push_back(&info);
    return forms;
}

const OutputFormInfo* FindOutputForm(std::string_view name) {
    const auto* found =
        std::find_if(std::begin(kForms), std::end(kForms),
                     [name](const OutputFormInfo& info) { return info.name == name; });
    // Unlike InfoOf, an unknown name is answered with null.
    return found == std::end(kForms) ? nullptr : found;
}

std::string OutputFormNames() {
    std::string names;
    for (const OutputFormInfo& info : kForms)
        names += (names.empty() ? "" : ", ") + std::string(info.name);
    return names;
}

}  // namespace pictoma
