#include "editor/search/view_search.h"

#include "commands/command_target.h"
#include "editor/edit/edit_view.h"
#include "editor/search/replace_dialog_model.h"
#include "editor/text/text_buffer.h"
#include "platform/text_encoding.h"
#include "res/command_ids.h"

namespace {
// "Text Not Found" with the text on its own line, put in by substitution: a "%" in the
// user's text is never read as a format.
// `text` is in the document's encoding; the message is UTF-8.
std::string TextNotFound(const std::string& text, TextEncoding encoding) {
    std::string shown;
    EncodeText(DecodeTextUtf16(text, encoding), TextEncoding::Utf8, shown);
    return TextNotFoundMessage(shown);
}
}  // namespace

void ViewSearch::Attach(CEditView& view) {
    TextViewCommands& table = view.Commands();
    table.Handle(ID_EDIT_FIND, [this, &view] { RunFind(view); });
    table.Update(ID_EDIT_FIND, [](CmdUI& ui) { ui.Enable(); });
    table.Handle(ID_EDIT_REPEAT, [this, &view] { Repeat(view); });
    table.Update(ID_EDIT_REPEAT, [this](CmdUI& ui) { ui.Enable(last.Repeatable()); });
    table.Handle(ID_EDIT_REPEAT_PREVIOUS, [this, &view] { Repeat(view, true); });
    table.Update(ID_EDIT_REPEAT_PREVIOUS, [this](CmdUI& ui) { ui.Enable(last.Repeatable()); });
    table.Handle(ID_EDIT_REPLACE, [this, &view] { RunReplace(view); });
    table.Update(ID_EDIT_REPLACE, [&view](CmdUI& ui) { ui.Enable(view.QueryEditable()); });
    // A new text or buffer in the view: F3 has nothing to repeat until the next Find.
    table.AddResetHandler([this] { Forget(); });
}

void ViewSearch::RunFind(CTextView& view) {
    CFindDialogModel model(view, last, profile);
    view.ShowInactiveSelection(true);
    view.Host().RunFindDialog(model);
    view.ShowInactiveSelection(false);
    model.Finish();
}

void ViewSearch::Repeat(CTextView& view, bool reversed) {
    if (!last.Repeatable()) return;
    const std::uint32_t flags = reversed ? last.flags ^ SF_UPWARD : last.flags;
    if (FindFromCaret(view, last.text, flags)) return;
    const TextEncoding encoding =
        view.Buffer() ? view.Buffer()->Encoding() : TextEncoding::Windows1252;
    view.Host().MessageBox(TextNotFound(last.text, encoding), "", MB_OK | MB_ICONINFORMATION);
}

void ViewSearch::RunReplace(CEditView& view) {
    if (!view.QueryEditable()) return;
    CReplaceDialogModel model(view, profile);
    view.ShowInactiveSelection(true);
    view.Host().RunReplaceDialog(model);
    view.ShowInactiveSelection(false);
    model.Finish();
}
