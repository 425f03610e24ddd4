/*
 * Writes the program state as text, either as one JSON object or as a CSV row for the trace.
 * stateSnapshotJson goes through the train, the subsystems, the window model and the sound
 * channels, and hands each value to Json, which takes care of names and commas. traceHeader and
 * traceRow form a pair whose columns must stay in the same order. The state is taken by const
 * reference and no lock is taken here, so keeping it still during a call is up to the caller.
 */
#include "shell/HeadlessSnapshot.h"

#include <cstdio>

#include "common/ProgramState.h"
#include "controls/GamePad.h"
#include "platform/SoundChannels.h"

namespace evo {

namespace {

// Indexed like the model's Lamps, so the order must follow the lamp indices. If LampCount grew
// without a new name here, the last entries would be null, which cannot be made into a string.
constexpr const char* LampNames[LampCount] = {
    "Lamp_Door", "Lamp_Power", "Lamp_EB", "Lamp_Gen", "Lamp_Air", "Lamp_Ele",
    "Lamp_Ats",  "Lamp_G",     "Lamp_YG", "Lamp_Y",   "Lamp_YY",  "Lamp_R",
};

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Gives four decimals, so 12.5 becomes 12.5000. snprintf takes the decimal point from the C
// locale, and both JSON and the comma-separated trace need it to be a dot.
std::string decimal(long double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4Lf", v);
    return buf;
}

// Builds one JSON object field by field.
class Json {
public:
    // The text starts as "{", so a length above 1 means that a field is already there and a comma
    // is due. The value goes in as it is and must already be valid JSON; the name is quoted here.
    void raw(const char* name, const std::string& value) {
        text_ += text_.size() > 1 ? "," : "";
        text_ += quoted(name) + ":" + value;
    }
    void num(const char* name, long long v) { raw(name, std::to_string(v)); }
    // Fixed-point values become JSON strings holding their own decimal text, unlike the bare
    // numbers of num() and decimal(), so a reader has to convert them.
    void fix(const char* name, Fixed4 v) { raw(name, quoted(v.toString())); }
    void str(const char* name, const std::string& v) { raw(name, quoted(v)); }
    void flag(const char* name, bool v) { raw(name, v ? "true" : "false"); }
    // Returns a closed copy and leaves the object itself open.
    std::string done() { return text_ + "}"; }

private:
    std::string text_ = "{";
};

} // namespace

std::string stateSnapshotJson(const ProgramState& ps) {
    const TrainState& t = ps.train;
    Json j;
    j.num("Reverser", t.Reverser);
    j.num("PowerNotch", t.PowerNotch);
    j.num("BrakeNotch", t.BrakeNotch);
    j.num("HoldPosition", t.HoldPosition);
    j.num("EffPowerNotch", t.EffPowerNotch);
    j.num("EffBrakeNotch", t.EffBrakeNotch);
    j.num("PowerChanged", t.PowerChanged);
    j.num("BrakeChanged", t.BrakeChanged);
    j.num("PowerDelayCount", t.PowerDelayCount);
    j.num("BrakeDelayCount", t.BrakeDelayCount);
    j.fix("Speed", t.Speed);
    j.fix("PrevSpeed", t.PrevSpeed);
    j.fix("TractiveForce", t.TractiveForce);
    j.fix("ResistanceForce", t.ResistanceForce);
    j.fix("Adhesion", t.Adhesion);
    j.str("AdhesionState", t.AdhesionState);
    j.fix("TrainGradient", t.TrainGradient);
    j.fix("BCPress", t.BCPress);
    j.fix("SAPPress", t.SAPPress);
    j.fix("ERPress", t.ERPress);
    j.fix("MRPress", t.MRPress);
    j.fix("BCGaugePress", t.BCGaugePress);
    j.num("CompressorOn", t.CompressorOn);
    j.num("FrameIndex", t.FrameIndex);
    j.num("FilmSpeed", t.FilmSpeed);
    j.num("FrameAccumulator", t.FrameAccumulator);
    // An atomic load. With acquire order, what another thread wrote before a release store of this
    // value is visible to the reads that follow.
    j.num("DisplayFrame", t.DisplayFrame.load(std::memory_order_acquire));
    j.num("ClockTicks", t.ClockTicks);
    j.num("StepCount", t.StepCount);
    j.raw("RemainingDistance", decimal(t.RemainingDistance));
    j.num("PrecedingTrainFrame", t.PrecedingTrainFrame);
    j.num("AutoRun", t.AutoRun);
    j.num("EBIdleCount", t.EBIdleCount);
    j.num("SignalCode", t.SignalCode);
    j.num("ForcedEB", t.ForcedEB);
    j.num("ForcedBrake", t.ForcedBrake);
    j.num("DoorsOpen", t.DoorsOpen);
    j.num("DoorCommandOpen", t.DoorCommandOpen);
    j.fix("SlopeGradient", t.SlopeGradient);
    j.num("WaitingForStart", t.WaitingForStart);
    j.num("TimetableShown", t.TimetableShown);
    j.str("TrainPrefix", t.TrainPrefix);
    // The subsystems' own working variables.
    const SignalState& g = ps.signals;
    j.num("ShownSignalCode", g.ShownSignalCode);
    j.num("ATSLimit", g.ATSLimit);
    j.num("ATSAlarm", g.ATSAlarm);
    j.num("ATSConfirmed", g.ATSConfirmed);
    j.num("ATSAlarmCount", g.ATSAlarmCount);
    j.num("ATSRearm", g.ATSRearm);
    j.num("ATSAlarmLimit", g.ATSAlarmLimit);
    j.num("ATCBraking", g.ATCBraking);
    j.num("JumpPending", ps.stations.JumpPending);
    // The distance to the stop the train is coming to: RemainingDistance, but for an
    // announcement made while the train still ran into the platform (the next stop's distance
    // added), until it stands.
    j.raw("StopDistance", decimal(t.RemainingDistance - ps.stations.AnnouncedAhead));
    j.num("LimitWarning", ps.lineSide.LimitWarning);
    j.num("ShownLimit", ps.lineSide.ShownLimit);
    j.num("SignShown", ps.lineSide.SignShown);
    j.num("HoldLeft", ps.controls.HoldLeft);
    j.num("KeySwap", ps.controls.KeySwap);
    j.fix("LineVoltage", ps.presentation.LineVoltage);
    j.num("ShownFrame", ps.presentation.ShownFrame);
    j.num("LastSampleMetre", ps.dynamics.LastSampleMetre);

    // Without a window model the caption, label and lamp fields are left out altogether, so a
    // reader must allow for their absence.
    if (const Form1Model* f = ps.form1.get()) {
        j.str("Caption", f->caption);
        for (const Label* l : {&f->PowerLabel, &f->BrakeLabel, &f->Label1, &f->Label3, &f->Label4,
                               &f->digi_speed, &f->CarsLabel, &f->SignalLabel, &f->SlopeText}) {
            // The key is the label's own name from the model, so renaming a label there changes
            // the output.
            j.str(l->name.c_str(), l->caption);
        }
        for (int i = 0; i < LampCount; ++i) {
            // Until the cab is built the && stops before Lamps is read, and every lamp is reported
            // as false; the keys are there either way.
            j.flag(LampNames[i], f->cabBuilt && f->Lamps[static_cast<std::size_t>(i)].visible);
        }
    }

    // The playing channels, and for each the volume and playback frequency in force.
    std::string playing = "[";
    std::string volumes = "{";
    std::string frequencies = "{";
    // Without sound channels the three fields still appear, as an empty array and two empty
    // objects.
    if (ps.channels) {
        for (int ch = 0; ch < SoundChannels::ChannelCount; ++ch) {
            if (!ps.channels->peekPlaying(ch)) {
                continue;
            }
            // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
            // "," + string.
            if (playing.size() > 1) {
                // The three texts gain one entry per pass, so the length of `playing` decides the
                // comma for all of them.
                playing += ',';
                volumes += ',';
                frequencies += ',';
            }
            // JSON object keys must be strings, so the channel number is quoted here but bare in
            // the array: with channels 0 and 3 playing, Playing is [0,3] and Volumes has the keys
            // "0" and "3".
            const std::string key = quoted(std::to_string(ch)) + ":";
            playing += std::to_string(ch);
            volumes += key;
            volumes += std::to_string(ps.channels->volume(ch));
            frequencies += key;
            frequencies += std::to_string(ps.channels->frequency(ch));
        }
    }
    j.raw("Playing", playing + "]");
    j.raw("Volumes", volumes + "}");
    j.raw("Frequencies", frequencies + "}");
    j.str("Pad", padInUseName(ps.pads)); // the game controller in use, "" none
    return j.done();
}

// The names stand in the order in which traceRow appends its values; a new column has to go into
// the same place in both.
std::string traceHeader() {
    return "Time,StepCount,ClockTicks,FrameIndex,Speed,PowerNotch,BrakeNotch,EffPowerNotch,"
           "EffBrakeNotch,TractiveForce,BCPress,MRPress,SignalCode,ForcedEB,DoorsOpen,"
           "RemainingDistance\n";
}

std::string traceRow(const ProgramState& ps, long long millis) {
    const TrainState& t = ps.train;
    std::string row;
    char time[32];
    // Whole seconds and a remainder padded to three digits: 12345 gives 12.345 and 1005 gives
    // 1.005. `millis` must not be negative, as the remainder would then bring its own minus sign.
    std::snprintf(time, sizeof time, "%lld.%03lld", millis / 1000, millis % 1000);
    row += time;
    // Each field is appended after its comma: GCC 12 at -O3 warns falsely (-Wrestrict) about
    // "," + string.
    auto field = [&row](const std::string& text) {
        row += ',';
        row += text;
    };
    // The casts give the braced list one element type, without which the loop would not compile if
    // the fields differ in type.
    for (long long v : {static_cast<long long>(t.StepCount), static_cast<long long>(t.ClockTicks),
                        static_cast<long long>(t.FrameIndex)}) {
        field(std::to_string(v));
    }
    // Fixed-point values go in without the quotes they have in the JSON, so their text must not
    // contain a comma.
    field(t.Speed.toString());
    for (int v : {t.PowerNotch, t.BrakeNotch, t.EffPowerNotch, t.EffBrakeNotch}) {
        field(std::to_string(v));
    }
    field(t.TractiveForce.toString());
    field(t.BCPress.toString());
    field(t.MRPress.toString());
    field(std::to_string(t.SignalCode));
    field(std::to_string(t.ForcedEB));
    field(std::to_string(t.DoorsOpen));
    field(decimal(t.RemainingDistance));
    // The row brings its own line end, as the header does, so both can be written out as they are.
    row += '\n';
    return row;
}

} // namespace evo
