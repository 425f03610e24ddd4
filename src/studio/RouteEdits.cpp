/*
 * Carries out the undoable edits of a route document and keeps their history. Edits that overwrite
 * or delete copy the old content out of the document while applying, so revert relies on an
 * earlier apply and on later edits having been reverted first. RouteEditor holds all edits in one
 * vector: those below done_ are applied, those from done_ on can be redone. Push, undo and redo
 * move that boundary, and savedAt_ remembers where it stood at the last save.
 */
#include "studio/RouteEdits.h"

namespace evo {

namespace {

std::string withName(const char* verb, RouteList list) {
    return std::string(verb) + " " + std::string(routeListName(list));
}

} // namespace

InsertEntry::InsertEntry(RouteList list, int index, RouteEntry entry)
    : list_(list), index_(index), entry_(std::move(entry)) {}

bool InsertEntry::apply(RouteDocument& doc) {
    return doc.insertEntry(list_, index_, entry_);
}

// Needs no copy of its own: once later edits are reverted, index_ names the inserted entry again.
void InsertEntry::revert(RouteDocument& doc) {
    doc.removeEntry(list_, index_);
}

std::string InsertEntry::label() const {
    return withName("Add", list_);
}

RemoveEntry::RemoveEntry(RouteList list, int index) : list_(list), index_(index) {}

bool RemoveEntry::apply(RouteDocument& doc) {
    // Checked here because the entry is read before removeEntry could refuse the index.
    if (index_ < 0 || index_ >= doc.count(list_)) {
        return false;
    }
    removed_ = doc.entry(list_, index_);
    return doc.removeEntry(list_, index_);
}

void RemoveEntry::revert(RouteDocument& doc) {
    doc.insertEntry(list_, index_, removed_);
}

std::string RemoveEntry::label() const {
    return withName("Delete", list_);
}

ChangeEntry::ChangeEntry(RouteList list, int index, RouteEntry entry, std::uint64_t mergeKey,
                         std::string label)
    : list_(list), index_(index), entry_(std::move(entry)), mergeKey_(mergeKey),
      label_(std::move(label)) {}

bool ChangeEntry::apply(RouteDocument& doc) {
    if (index_ < 0 || index_ >= doc.count(list_)) {
        return false;
    }
    // Read on every apply, so a redo takes it afresh; after a merge that is again the entry from
    // before the first step.
    before_ = doc.entry(list_, index_);
    return doc.replaceEntry(list_, index_, entry_);
}

void ChangeEntry::revert(RouteDocument& doc) {
    doc.replaceEntry(list_, index_, before_);
}

std::string ChangeEntry::label() const {
    return label_.empty() ? withName("Change", list_) : label_;
}

// Called when `next` has already changed the document, so only the final entry must be taken over.
// Dragging an edge from 100 to 110 and then 120 leaves one edit that goes from 100 to 120.
bool ChangeEntry::mergeWith(const RouteEdit& next) {
    const auto* other = dynamic_cast<const ChangeEntry*>(&next);
    if (other == nullptr || mergeKey_ == 0 || other->mergeKey_ != mergeKey_ ||
        other->list_ != list_ || other->index_ != index_) {
        return false;
    }
    entry_ = other->entry_; // before_ stays: the state ahead of the whole drag
    return true;
}

ReplaceList::ReplaceList(RouteList list, std::vector<RouteEntry> entries, std::string label)
    : list_(list), entries_(std::move(entries)), label_(std::move(label)) {}

bool ReplaceList::apply(RouteDocument& doc) {
    before_ = doc.entries(list_);
    return doc.replaceList(list_, entries_);
}

void ReplaceList::revert(RouteDocument& doc) {
    doc.replaceList(list_, before_);
}

ChangeSetting::ChangeSetting(RouteSetting setting, std::string value)
    : setting_(setting), value_(std::move(value)) {}

bool ChangeSetting::apply(RouteDocument& doc) {
    before_ = doc.setting(setting_);
    return doc.setSetting(setting_, value_);
}

void ChangeSetting::revert(RouteDocument& doc) {
    // before_ is an optional and may hold no value, hence restoreSetting instead of setSetting.
    doc.restoreSetting(setting_, before_);
}

std::string ChangeSetting::label() const {
    std::string_view key = routeSettingKey(setting_);
    // Cuts the brackets off: "[StartPos]" has 10 characters, so 8 are taken from position 1,
    // giving "StartPos".
    return "Change " + std::string(key.substr(1, key.size() - 2));
}

EditGroup::EditGroup(std::string label) : label_(std::move(label)) {}

void EditGroup::add(std::unique_ptr<RouteEdit> edit) {
    parts_.push_back(std::move(edit));
}

bool EditGroup::apply(RouteDocument& doc) {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (!parts_[i]->apply(doc)) {
            while (i > 0) {
                // The failed part changed nothing, so the rollback starts just before it: a
                // failure at 2 reverts 1, then 0.
                parts_[--i]->revert(doc);
            }
            return false;
        }
    }
    return true;
}

void EditGroup::revert(RouteDocument& doc) {
    // Backwards, since the index of a later part may count on what an earlier part inserted or
    // removed.
    for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) {
        (*it)->revert(doc);
    }
}

RouteEditor::RouteEditor(RouteDocument doc) : doc_(std::move(doc)) {}

bool RouteEditor::push(std::unique_ptr<RouteEdit> edit) {
    if (!edit || !edit->apply(doc_)) {
        return false;
    }
    if (canRedo()) {
        // Done only after the edit applied, so a refused edit leaves the redo steps in place. With
        // done_ 2 and savedAt_ 4 the saved state is dropped here; with savedAt_ 2 it stays
        // reachable.
        stack_.erase(stack_.begin() + done_, stack_.end());
        if (savedAt_ > done_) {
            savedAt_ = -1;
        }
    }
    // A merged step changes the state saved at its top: that state is gone.
    if (mergeOpen_ && done_ > 0 && stack_[static_cast<std::size_t>(done_ - 1)]->mergeWith(*edit)) {
        if (savedAt_ == done_) {
            savedAt_ = -1;
        }
        // The new edit object is discarded, as its effect is in the document and in the edit on
        // top; done_ does not move.
        return true;
    }
    stack_.push_back(std::move(edit));
    ++done_;
    mergeOpen_ = true;
    return true;
}

void RouteEditor::undo() {
    if (!canUndo()) {
        return;
    }
    stack_[static_cast<std::size_t>(--done_)]->revert(doc_);
    // Otherwise the next edit with the same key could join a step made before the undo.
    mergeOpen_ = false;
}

void RouteEditor::redo() {
    if (!canRedo()) {
        return;
    }
    stack_[static_cast<std::size_t>(done_++)]->apply(doc_);
    mergeOpen_ = false;
}

std::string RouteEditor::undoLabel() const {
    return canUndo() ? stack_[static_cast<std::size_t>(done_ - 1)]->label() : std::string();
}

std::string RouteEditor::redoLabel() const {
    return canRedo() ? stack_[static_cast<std::size_t>(done_)]->label() : std::string();
}

void RouteEditor::save(const std::filesystem::path& file) {
    saveFileKeepingBackup(file, doc_.toBytes());
    markSaved();
}

void RouteEditor::markSaved() {
    savedAt_ = done_;
    // An edit after saving becomes a step of its own, so undoing it leads back to the saved state.
    mergeOpen_ = false;
}

} // namespace evo
