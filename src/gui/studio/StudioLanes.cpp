/*
 * One constant table decides which route lists get a lane, in what order and with what label, and
 * routeLanes, timelineLists and laneOfList all follow it, so their lane numbers agree. spanFields
 * tells which fields of a record hold its frames; entrySpan reads those fields for drawing, and
 * movedEntry writes them after a drag. Entries passed in are never changed: a drag gives back a
 * new one.
 */
#include "gui/studio/StudioLanes.h"

#include <QString>

#include <algorithm>

#include "media/TextCodec.h"
#include "studio/EntryFields.h"
#include "studio/RouteDocument.h"

namespace evo {

namespace {

// A lane: its list, its name, and the field whose value labels an entry (-1: none) with the
// unit written after it.
struct LaneInfo {
    RouteList list;
    const char* name;
    int labelField;
    const char* labelUnit;
};

// The row order is the lane order. labelField counts into entryFields of the list, so it must be
// kept in step with the order of that record's fields.
constexpr LaneInfo Lanes[] = {
    {RouteList::Station, "Stations", 0, ""},
    {RouteList::Signal, "Signals", 1, ""},
    {RouteList::SpeedLimit, "Speed limits", 0, " km/h"},
    {RouteList::Slope, "Slopes", 0, " ‰"},
    {RouteList::Tunnel, "Tunnels", -1, ""},
    {RouteList::Sign, "Signs", 0, ""},
    {RouteList::Sound, "Line-side sounds", 0, ""},
    {RouteList::StopSound, "Stop sounds", -1, ""},
    {RouteList::SpeedUnit, "Film speeds", -1, ""},
};

const LaneInfo* laneInfo(RouteList list) {
    for (const LaneInfo& l : Lanes) {
        if (l.list == list) {
            return &l;
        }
    }
    return nullptr;
}

// The timeline's three frames of an entry: the lead-in's start (or -1), the span's start and
// end, each a field of the record. A list with two spans (speed limits) has the first as its
// lead-in.
struct SpanFields {
    int lead = -1;
    int start = 0;
    int end = 0;
};

SpanFields spanFields(RouteList list) {
    const auto spans = frameSpans(list);
    // Of the first span only the start is used; its end is neither drawn nor moved by dragging an
    // edge.
    if (spans.size() >= 2) {
        return {spans[0].startField, spans[1].startField, spans[1].endField};
    }
    if (spans.size() == 1) {
        return {-1, spans[0].startField, spans[0].endField};
    }
    return {-1, -1, -1};
}

QString entryLabel(RouteList list, const RouteEntry& entry) {
    const LaneInfo* info = laneInfo(list);
    // This comes before the labelField test because the film speed row has -1 there, yet gets a
    // label from two fields: values 40 and 60 give "40–60 km/h".
    if (list == RouteList::SpeedUnit) {
        return QString::fromStdString(fieldText(list, entry, 2) + "–" + fieldText(list, entry, 3) +
                                      " km/h");
    }
    if (!info || info->labelField < 0) {
        return {};
    }
    const std::string text = fieldText(list, entry, info->labelField);
    const FieldUnit unit = entryFields(list)[static_cast<std::size_t>(info->labelField)].unit;
    if (unit == FieldUnit::Text) {
        return QString::fromStdString(cp932ToUtf8(text));
    }
    // A sign with value 12 is labelled "#12", and a speed limit of 65 becomes "65 km/h".
    const char* prefix = list == RouteList::Sign || list == RouteList::Sound ? "#" : "";
    return QString::fromStdString(prefix + text + info->labelUnit);
}

} // namespace

const std::vector<RouteList>& timelineLists() {
    static const std::vector<RouteList> lists = [] {
        std::vector<RouteList> out;
        for (const LaneInfo& l : Lanes) {
            out.push_back(l.list);
        }
        return out;
    }();
    return lists;
}

int laneOfList(RouteList list) {
    const auto& lists = timelineLists();
    const auto it = std::find(lists.begin(), lists.end(), list);
    return it == lists.end() ? -1 : static_cast<int>(it - lists.begin());
}

const char* laneName(RouteList list) {
    const LaneInfo* info = laneInfo(list);
    return info ? info->name : "";
}

TimelineSpan entrySpan(RouteList list, const RouteEntry& entry) {
    const SpanFields f = spanFields(list);
    TimelineSpan span;
    // A list without frame spans gives a default span with no label.
    if (f.start < 0) {
        return span;
    }
    span.start = frameOf(list, entry, f.start);
    span.end = frameOf(list, entry, f.end);
    span.lead = f.lead >= 0 ? frameOf(list, entry, f.lead) : -1;
    span.label = entryLabel(list, entry);
    return span;
}

RouteEntry movedEntry(RouteList list, const RouteEntry& entry, TimelineGrip grip, int delta) {
    RouteEntry out = entry;
    // A drag of the whole entry goes to moveFrames directly; the other grips work out the new span
    // first and then write back the fields that differ.
    if (grip == TimelineGrip::Whole) {
        moveFrames(list, out, delta);
        return out;
    }
    const SpanFields f = spanFields(list);
    const TimelineSpan before = entrySpan(list, entry);
    const TimelineSpan after = movedSpan(before, grip, delta);
    // Only a frame that the drag changed is written, so the other fields keep their exact values.
    // A result below 0 is stored as 0.
    if (f.lead >= 0 && after.lead != before.lead) {
        setFrame(list, out, f.lead, std::max(after.lead, 0));
    }
    if (after.start != before.start) {
        setFrame(list, out, f.start, std::max(after.start, 0));
    }
    if (after.end != before.end) {
        setFrame(list, out, f.end, std::max(after.end, 0));
    }
    return out;
}

int entryFrame(RouteList list, const RouteEntry& entry) {
    const TimelineSpan span = entrySpan(list, entry);
    // A lead of -1 means there is none and must stay out of the minimum, or the answer would be
    // -1. With lead 100 and start 250 the entry begins at 100.
    return span.lead >= 0 ? std::min(span.lead, span.start) : span.start;
}

std::vector<TimelineLane> routeLanes(const RouteDocument& doc) {
    std::vector<TimelineLane> lanes;
    for (const LaneInfo& l : Lanes) {
        TimelineLane lane;
        lane.name = QString::fromUtf8(l.name);
        // Each entry gives exactly one span, in the document's order, so a span's place in its
        // lane is also the entry's index in its list.
        for (const RouteEntry& e : doc.entries(l.list)) {
            lane.spans.push_back(entrySpan(l.list, e));
        }
        lanes.push_back(std::move(lane));
    }
    return lanes;
}

} // namespace evo
