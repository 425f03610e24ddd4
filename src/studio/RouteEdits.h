#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "studio/RouteDocument.h"

namespace evo {

// One change of a route document that can undo itself. apply() and revert() return false and
// change nothing when the document does not have what the edit needs (an index out of range,
// an entry of another list's type, a full list).
class RouteEdit {
public:
    virtual ~RouteEdit() = default;
    virtual bool apply(RouteDocument& doc) = 0;
    virtual void revert(RouteDocument& doc) = 0;
    // What the edit does, for the Undo/Redo menu ("Add station", "Move signal"...).
    virtual std::string label() const = 0;
    // Joins `next` (applied right after this one) into this edit; true when it did. Only edits
    // that carry the same non-zero merge key merge: a drag is one command.
    virtual bool mergeWith(const RouteEdit& next) { return false; }
};

// Adds `entry` at `index` (0 to count) of `list`.
class InsertEntry : public RouteEdit {
public:
    InsertEntry(RouteList list, int index, RouteEntry entry);
    bool apply(RouteDocument& doc) override;
    void revert(RouteDocument& doc) override;
    std::string label() const override;

private:
    RouteList list_;
    int index_;
    RouteEntry entry_;
};

// Deletes the entry at `index` of `list`.
class RemoveEntry : public RouteEdit {
public:
    RemoveEntry(RouteList list, int index);
    bool apply(RouteDocument& doc) override;
    void revert(RouteDocument& doc) override;
    std::string label() const override;

private:
    RouteList list_;
    int index_;
    RouteEntry removed_;
};

// Replaces the entry at `index` of `list` (an inspector field, a moved edge or span). Edits with
// the same non-zero `mergeKey` on the same entry, one right after the other, merge into one:
// give every step of one drag the same key, and a new key to the next drag.
class ChangeEntry : public RouteEdit {
public:
    ChangeEntry(RouteList list, int index, RouteEntry entry, std::uint64_t mergeKey = 0,
                std::string label = {});
    bool apply(RouteDocument& doc) override;
    void revert(RouteDocument& doc) override;
    std::string label() const override;
    bool mergeWith(const RouteEdit& next) override;

private:
    RouteList list_;
    int index_;
    RouteEntry entry_;
    RouteEntry before_;
    std::uint64_t mergeKey_;
    std::string label_;
};

// Replaces a whole list (the track import's film speeds and slopes).
class ReplaceList : public RouteEdit {
public:
    ReplaceList(RouteList list, std::vector<RouteEntry> entries, std::string label);
    bool apply(RouteDocument& doc) override;
    void revert(RouteDocument& doc) override;
    std::string label() const override { return label_; }

private:
    RouteList list_;
    std::vector<RouteEntry> entries_;
    std::vector<RouteEntry> before_;
    std::string label_;
};

// Sets the value line of a single-value key.
class ChangeSetting : public RouteEdit {
public:
    ChangeSetting(RouteSetting setting, std::string value);
    bool apply(RouteDocument& doc) override;
    void revert(RouteDocument& doc) override;
    std::string label() const override;

private:
    RouteSetting setting_;
    std::string value_;
    std::optional<std::string> before_;
};

// Several edits that undo and redo as one (applied in order, reverted in reverse). It fails as
// a whole: when one part does not apply, those before it are reverted.
class EditGroup : public RouteEdit {
public:
    explicit EditGroup(std::string label);
    void add(std::unique_ptr<RouteEdit> edit);
    bool empty() const { return parts_.empty(); }
    bool apply(RouteDocument& doc) override;
    void revert(RouteDocument& doc) override;
    std::string label() const override { return label_; }

private:
    std::string label_;
    std::vector<std::unique_ptr<RouteEdit>> parts_;
};

// A route document with its one undo stack. The document changes only through push(), undo()
// and redo(), so the timeline, the inspector and the checker see every change by revision().
class RouteEditor {
public:
    explicit RouteEditor(RouteDocument doc);

    const RouteDocument& document() const { return doc_; }

    // Applies the edit and puts it on the stack (dropping what could be redone); a mergeable
    // edit joins the one on top instead. False, and nothing recorded, when it does not apply.
    bool push(std::unique_ptr<RouteEdit> edit);
    // Ends merging: the next edit is a step of its own even with the same merge key.
    void closeMerge() { mergeOpen_ = false; }

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < static_cast<int>(stack_.size()); }
    void undo();
    void redo();
    std::string undoLabel() const; // empty when nothing to undo
    std::string redoLabel() const;

    // True when the document differs from the state last saved (or read): undoing back to that
    // state makes it unmodified again.
    bool isModified() const { return done_ != savedAt_; }
    // Writes the document to `file` (saveFileKeepingBackup) and marks it saved; SaveError on
    // failure, the document still modified.
    void save(const std::filesystem::path& file);
    void markSaved();

    std::uint64_t revision() const { return doc_.revision(); }

private:
    RouteDocument doc_;
    std::vector<std::unique_ptr<RouteEdit>> stack_;
    int done_ = 0;    // edits of the stack applied
    int savedAt_ = 0; // done_ at the last save; -1 when that state is no longer reachable
    bool mergeOpen_ = false;
};

} // namespace evo
