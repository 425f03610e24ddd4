// The remote cab panel: shows the train's state from the program's stream and sends the
// driver's keys as commands. Everything comes from this page's own server.
"use strict";

const token = new URLSearchParams(location.search).get("token") || "";
const state = {};
let socket = null;
let retry = 500;
let linked = false;
let served = ""; // the program's language, "" for the browser's

const SVG = "http://www.w3.org/2000/svg";
const PILOT_LAMPS = ["Lamp_Door", "Lamp_Power", "Lamp_EB", "Lamp_Gen", "Lamp_Air", "Lamp_Ele",
                     "Lamp_Ats"];
const CAB_SIGNAL = ["Lamp_G", "Lamp_YG", "Lamp_Y", "Lamp_YY", "Lamp_R"];

// ---- texts ----

function language() {
  const wanted = (served || navigator.language || "en").toLowerCase();
  return wanted.startsWith("ja") ? "ja" : "en";
}

function tr(key, ...args) {
  const table = PANEL_TEXTS[language()];
  const text = key in table ? table[key] : PANEL_TEXTS.en[key] || key;
  return text.replace(/\{(\d)\}/g, (_, i) => String(args[Number(i)] ?? ""));
}

function applyTexts() {
  document.documentElement.lang = language();
  for (const node of document.querySelectorAll("[data-i18n]")) node.textContent = tr(node.dataset.i18n);
  for (const node of document.querySelectorAll("[data-i18n-label]")) {
    node.setAttribute("aria-label", tr(node.dataset.i18nLabel));
  }
  if (!state.Caption) document.title = tr("title");
  makeLamps();
}

// ---- the train: handle positions and lamp pictures, from /api/train ----

let train = null; // the served description, or null before the first one
let trainWanted = "";

async function loadTrain() {
  const prefix = state.DriveTrain || "";
  if (trainWanted === prefix && train) return;
  trainWanted = prefix;
  try {
    const reply = await fetch(`/api/train?token=${encodeURIComponent(token)}`, { cache: "no-store" });
    if (!reply.ok) return;
    const got = await reply.json();
    if (trainWanted !== prefix) return; // a newer drive asked meanwhile
    train = got;
    makeScale();
    makeLamps();
    render();
  } catch (e) {
    trainWanted = "";
  }
}

// ---- gauges ----

function el(name, attrs, parent) {
  const node = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, v);
  if (parent) parent.appendChild(node);
  return node;
}

// A dial from 0 to max over 270 degrees, its needle turned by update().
function makeGauge(figure) {
  const max = Number(figure.dataset.max);
  const step = Number(figure.dataset.step);
  const svg = el("svg", { viewBox: "0 0 200 196", role: "img" });
  figure.prepend(svg);
  el("circle", { cx: 100, cy: 100, r: 92, class: "face" }, svg);
  const angle = (v) => -225 + (270 * Math.min(Math.max(v, 0), max)) / max;
  for (let v = 0; v <= max + 1e-9; v += step) {
    const a = (angle(v) * Math.PI) / 180;
    const [c, s] = [Math.cos(a), Math.sin(a)];
    el("line", { x1: 100 + 80 * c, y1: 100 + 80 * s, x2: 100 + 90 * c, y2: 100 + 90 * s, class: "tick" }, svg);
    el("text", { x: 100 + 66 * c, y: 100 + 66 * s, class: "num" }, svg).textContent = String(v);
  }
  const needle = el("line", { x1: 100, y1: 100, x2: 100, y2: 22, class: "needle" }, svg);
  el("circle", { cx: 100, cy: 100, r: 6, class: "hub" }, svg);
  const value = el("text", { x: 100, y: 186, class: "value" }, svg);
  figure.update = (v) => {
    needle.setAttribute("transform", `rotate(${angle(v) + 90} 100 100)`);
    value.textContent = `${Math.round(v)} ${figure.dataset.unit}`;
    figure.dataset.value = String(v);
  };
  figure.update(0);
}

// ---- lamps: the cab's own pictures, the panel's words where a train has none ----

function makeLamps() {
  const box = document.getElementById("lamps");
  box.textContent = "";
  const pictures = (train && train.Lamps) || {};
  for (const field of PILOT_LAMPS) {
    const lamp = document.createElement("div");
    lamp.className = "lamp";
    lamp.id = field;
    lamp.title = tr(field);
    if (pictures[field]) {
      const img = document.createElement("img");
      img.src = pictures[field];
      img.alt = tr(field);
      lamp.appendChild(img);
      lamp.classList.add("picture");
    } else {
      lamp.textContent = tr(field);
    }
    box.appendChild(lamp);
  }
  const cab = document.getElementById("cab-signal");
  cab.textContent = "";
  for (const field of CAB_SIGNAL) {
    const lamp = document.createElement("span");
    lamp.className = "cab-lamp";
    lamp.id = field;
    lamp.title = field.slice(5);
    if (pictures[field]) {
      const img = document.createElement("img");
      img.src = pictures[field];
      img.alt = field.slice(5);
      lamp.appendChild(img);
    } else {
      lamp.textContent = field.slice(5);
    }
    cab.appendChild(lamp);
  }
}

// ---- the signal board: the display code drawn in the cab, as a signal head ----

// Display codes by group, and the kind of signal head each code belongs to.
const CODE_ASPECT = {
  0: "R", 3: "R", 6: "R", 9: "R", 13: "R", 17: "R", 14: "YY", 18: "YY",
  4: "Y", 7: "Y", 10: "Y", 15: "Y", 19: "Y", 11: "YG", 20: "YG",
  2: "G", 5: "G", 8: "G", 12: "G", 16: "G", 21: "G", 1: "Y",
};
// Lamps of a head from top to bottom, and which of them each aspect lights.
const HEADS = {
  3: { lamps: ["G", "Y", "R"], lit: { G: [0], Y: [1], R: [2] } },
  4: { lamps: ["Y", "G", "R", "Y"], lit: { G: [1], YG: [0, 1], Y: [3], YY: [0, 3], R: [2] } },
};

function headFor(code) {
  return code >= 9 && code <= 21 ? HEADS[4] : HEADS[3];
}

function showSignal(on) {
  const code = on ? Number(state.ShownSignalCode ?? 999) : 999;
  const aspect = CODE_ASPECT[code] || "none";
  const board = document.getElementById("signal");
  board.dataset.aspect = aspect;
  board.dataset.code = String(code);
  board.title = aspect === "none" ? tr("noSignal") : `${tr("signal")} ${aspect}`;
  const head = document.getElementById("signal-head");
  const shape = headFor(code);
  const lit = aspect === "none" ? [] : shape.lit[aspect] || [];
  if (head.childElementCount !== shape.lamps.length) {
    head.textContent = "";
    for (let i = 0; i < shape.lamps.length; ++i) head.appendChild(document.createElement("span"));
  }
  [...head.children].forEach((lamp, i) => {
    lamp.className = "signal-lamp " + shape.lamps[i] + (lit.includes(i) ? " on" : "");
  });
  document.getElementById("signal-label").textContent = on ? state.SignalLabel || "" : "";
}

// ---- the handle: the train's own positions, a lever that a finger drags ----

function positions() {
  return (train && train.Notches) || [];
}

// The index of the handle's position in the list (power before brake in two-handle mode).
function positionIndex() {
  const p = Number(state.PowerNotch || 0);
  const b = Number(state.BrakeNotch || 0);
  const h = Number(state.HoldPosition || 0) !== 0;
  const list = positions();
  const i = list.findIndex((n) => (p > 0 ? n.power === p : n.power === 0 && n.brake === b &&
                                                            n.hold === (b === 0 && h)));
  return i;
}

function makeScale() {
  const list = document.getElementById("notch-scale");
  list.textContent = "";
  positions().forEach((n, i) => {
    const li = document.createElement("li");
    li.dataset.index = String(i);
    li.dataset.kind = n.kind;
    li.className = n.kind;
    li.textContent = n.caption;
    list.appendChild(li);
  });
  const lever = document.getElementById("handle");
  lever.setAttribute("aria-valuemin", "0");
  lever.setAttribute("aria-valuemax", String(Math.max(0, positions().length - 1)));
}

const handle = { target: null, pending: false, serial: 0, left: 0, dragging: false };

function setTarget(index) {
  const list = positions();
  if (index < 0 || index >= list.length || !driving() || !linked) return;
  if (handle.target !== index) {
    handle.target = index;
    handle.left = 3 * list.length;
  }
  showScale();
  chase();
}

// Steps towards the target one key at a time, each after the reply to the last: the program's
// own keys move the handle, so a train's hold position and notch limits are kept.
function chase() {
  if (handle.target === null || handle.pending) return;
  const list = positions();
  const want = list[handle.target];
  const cur = positionIndex();
  const p = Number(state.PowerNotch || 0);
  const b = Number(state.BrakeNotch || 0);
  if (!want || cur === handle.target || handle.left <= 0 || !driving()) {
    handle.target = handle.dragging ? handle.target : null;
    if (!handle.dragging) showScale();
    return;
  }
  let k;
  if (want.kind === "emergency") k = "0"; // the stepping keys stop short of the emergency notch
  else if (p > 0 && b < 0) k = "5"; // two levers both off neutral: one lever from neutral on
  else if (cur < 0 || cur > handle.target) k = "8";
  else k = "2";
  handle.pending = true;
  --handle.left;
  ++handle.serial;
  key(k, `handle-${handle.serial}`);
}

function indexAt(clientY) {
  const items = [...document.querySelectorAll("#notch-scale li")];
  let best = -1;
  let distance = Infinity;
  items.forEach((li, i) => {
    const r = li.getBoundingClientRect();
    const d = Math.abs(clientY - (r.top + r.bottom) / 2);
    if (d < distance) {
      distance = d;
      best = i;
    }
  });
  return best;
}

function wireLever() {
  const lever = document.getElementById("handle");
  lever.addEventListener("pointerdown", (e) => {
    if (!driving() || !linked || state.readOnly) return;
    lever.setPointerCapture(e.pointerId);
    handle.dragging = true;
    setTarget(indexAt(e.clientY));
    e.preventDefault();
  });
  lever.addEventListener("pointermove", (e) => {
    if (handle.dragging) setTarget(indexAt(e.clientY));
  });
  const end = () => {
    handle.dragging = false;
    chase();
    showScale();
  };
  lever.addEventListener("pointerup", end);
  lever.addEventListener("pointercancel", end);
  lever.addEventListener("keydown", (e) => {
    const from = handle.target ?? positionIndex();
    if (e.key === "ArrowUp") setTarget(Math.max(0, from - 1));
    else if (e.key === "ArrowDown") setTarget(Math.min(positions().length - 1, from + 1));
    else return;
    e.preventDefault();
  });
}

function showScale() {
  const on = driving();
  const p = Number(state.PowerNotch || 0);
  const b = Number(state.BrakeNotch || 0);
  const cur = on ? positionIndex() : -1;
  const items = document.querySelectorAll("#notch-scale li");
  items.forEach((li, i) => {
    const n = positions()[i];
    // Two levers: power and brake may both stand off neutral.
    const lit = i === cur || (on && p > 0 && b < 0 && n.power === 0 && n.brake === b);
    li.classList.toggle("on", lit);
    li.classList.toggle("target", handle.target === i && i !== cur);
  });
  const lever = document.getElementById("handle");
  lever.setAttribute("aria-valuenow", String(Math.max(cur, 0)));
  lever.setAttribute("aria-valuetext", cur >= 0 ? positions()[cur].caption : "");
  lever.dataset.position = cur >= 0 ? positions()[cur].caption : "";
}

// ---- the whole panel ----

function driving() {
  // A program without the field always has a drive.
  return state.DriveRunning !== false;
}

function text(id, value) {
  document.getElementById(id).textContent = value;
}

function metres(cm) {
  const m = cm / 100;
  if (!Number.isFinite(m) || m === 0 || m < -100) return "—";
  return Math.abs(m) < 20 ? `${m.toFixed(1)} m` : `${Math.round(m)} m`;
}

function render() {
  const on = driving();
  // Without a drive nothing of the last one is shown: only the banner says what is.
  const show = (field) => (on && state[field] !== undefined ? String(state[field]) : "");
  text("caption", on && state.Caption ? state.Caption : tr("title"));
  document.title = on && state.Caption ? state.Caption : tr("title");
  text("clock", show("Label3") || "--:--:--");
  text("next-station", show("Label4"));
  text("reverser", show("Label1"));
  text("cars", show("CarsLabel"));
  text("power-label", show("PowerLabel"));
  text("brake-label", show("BrakeLabel"));
  for (const figure of document.querySelectorAll(".gauge")) {
    const v = Number(state[figure.dataset.field]);
    figure.update(on && !Number.isNaN(v) ? v : 0);
  }
  for (const field of [...PILOT_LAMPS, ...CAB_SIGNAL]) {
    document.getElementById(field)?.classList.toggle("on", on && state[field] === true);
  }
  showSignal(on);

  // The limit in force, or the one a warning stretch announces, blinking as the cab's board.
  const warned = on && Number(state.LimitWarning) === 1;
  const limit = on ? Number(state.ShownLimit || 0) : 0;
  const ahead = Number(state.WarnedLimit || 0);
  const board = document.getElementById("limit");
  board.dataset.state = warned ? "warning" : limit > 0 ? "limit" : "none";
  text("limit-value", warned ? (ahead > 0 ? String(ahead) : "?") : limit > 0 ? String(limit) : "—");
  board.title = tr("limit");

  // The gradient with its direction, as the cab's board pictures it.
  const gradient = Number(state.SlopeGradient || 0);
  const slopeText = show("SlopeText");
  const direction = !on || slopeText === "" ? "none" : gradient > 0 ? "up" : gradient < 0 ? "down" : "level";
  document.getElementById("slope").dataset.direction = direction;
  text("slope-direction", direction === "none" ? "" : tr(direction));
  text("slope-value", slopeText === "" ? "—" : `${slopeText.replace(/^-/, "")}‰`);

  // Kept in hundredths of a metre; the stop being run into, not the next one it announced.
  const cm = Number(state.StopDistance ?? state.RemainingDistance ?? 0);
  text("remaining", on ? metres(cm) : "—");
  const mark = document.getElementById("stop-mark");
  // The cab's gauge: the last 200 m, the stop point at the end, 100 m of overrun beyond it.
  const m = on ? cm / 100 : 200;
  mark.style.setProperty("--at", String(Math.min(Math.max((200 - m) / 300, 0), 1)));
  mark.parentElement.classList.toggle("near", on && m < 200 && m > -100 && cm !== 0);

  showForced(on);
  showScale();
  showDrive(on);
}

// The protection's brakes and alarms, and what the driver has to do about them.
function showForced(on) {
  const forcedEB = on && Number(state.ForcedEB) === 1;
  const forcedBrake = on && Number(state.ForcedBrake) === 1;
  const alarm = on && Number(state.ATSAlarm) === 1;
  const emergencyNotch = -Number((train && train.Brake) || 0);
  const inEB = train ? Number(state.BrakeNotch) === emergencyNotch : false;
  const still = Math.abs(Number(state.Speed || 0)) <= 0.5;
  const box = document.getElementById("forced");
  box.hidden = !forcedEB;
  const by = alarm || state.Lamp_Ats === true ? "ATS" : train && train.EB === 1 ? tr("ebDevice") : "";
  text("forced-title", by ? tr("forcedEBBy", by) : tr("forcedEB"));
  const steps = [["step-eb", inEB], ["step-stop", still], ["step-reset", false]];
  let next = null;
  for (const [id, done] of steps) {
    document.getElementById(id).classList.toggle("done", done);
    if (!done && next === null) next = id;
  }
  for (const [id, step] of [["emergency", "step-eb"], ["ats-reset", "step-reset"]]) {
    document.getElementById(id).classList.toggle("needed", forcedEB && next === step);
  }
  document.getElementById("ats-confirm").classList.toggle("needed", alarm && !forcedEB);
  document.getElementById("ats-alarm").hidden = !alarm || forcedEB;
  document.getElementById("atc-brake").hidden = !forcedBrake || forcedEB;
  const bell = on && train && train.EB === 1 && Number(state.EBIdleCount || 0) > 600 && !forcedEB;
  document.getElementById("eb-bell").hidden = !bell;
  const notch = document.getElementById("forced-notch");
  notch.hidden = !(forcedEB || forcedBrake);
  notch.textContent = forcedBrake ? tr("atcNotch") : tr("forcedNotch");
  notch.dataset.kind = forcedBrake ? "atc" : "emergency";
}

function showDrive(on) {
  document.body.classList.toggle("no-drive", !on);
  document.getElementById("no-drive").hidden = on;
  const link = document.getElementById("link");
  if (linked) {
    link.className = "link " + (on ? "on" : "idle");
    link.title = on ? tr("connectedTo", state.DriveTrain || "").trim() : tr("connectedNoDrive");
  } else {
    link.className = "link off";
    link.title = tr("notConnected");
  }
  const off = !linked || !on || state.readOnly === true;
  for (const b of document.querySelectorAll("button")) b.disabled = off;
  // Start once: a running drive has no more use for it.
  document.getElementById("start").disabled = off || Number(state.WaitingForStart) === 0;
  document.getElementById("handle").setAttribute("aria-disabled", String(off));
}

function setStatus(key, detail) {
  const status = document.getElementById("status");
  status.dataset.key = key || "";
  status.textContent = key ? tr(key) : "";
  status.title = detail || "";
}

function setLink(on, statusKey) {
  linked = on;
  setStatus(statusKey);
  render();
}

function connect() {
  const scheme = location.protocol === "https:" ? "wss" : "ws";
  socket = new WebSocket(`${scheme}://${location.host}/api/stream?token=${encodeURIComponent(token)}`);
  socket.onmessage = (event) => {
    const message = JSON.parse(event.data);
    if (message.type === "hello") {
      // A new program or a new connection: nothing of what the panel knew is kept.
      for (const k of Object.keys(state)) delete state[k];
      Object.assign(state, message.state);
      state.readOnly = message.readOnly === true;
      served = typeof message.language === "string" ? message.language : "";
      applyTexts();
      retry = 500;
      handle.target = null;
      handle.pending = false;
      train = null;
      trainWanted = null;
      makeScale();
      setLink(true, state.readOnly ? "readOnly" : "");
      loadTrain();
    } else if (message.type === "state") {
      Object.assign(state, message.changed);
      if ("DriveTrain" in message.changed || "DriveRunning" in message.changed) {
        if (!driving()) handle.target = null;
        loadTrain();
      }
      render();
    } else if ("ok" in message || "error" in message) {
      if (message.error) {
        const code = Number(message.code);
        setStatus([400, 403, 409, 413, 429].includes(code) ? `error${code}` : "errorOther", message.error);
      } else if (document.getElementById("status").dataset.key.startsWith("error")) {
        setStatus(state.readOnly ? "readOnly" : "");
      }
      // Only the reply to the lever's own step lets it take the next one.
      if (message.id === `handle-${handle.serial}`) {
        handle.pending = false;
        if (message.error) handle.target = null;
        chase();
        showScale();
      }
    }
  };
  socket.onclose = () => {
    handle.pending = false;
    handle.target = null;
    setLink(false, "reconnecting");
    setTimeout(connect, retry);
    retry = Math.min(retry * 2, 8000);
  };
}

function send(command, arg, id) {
  if (!socket || socket.readyState !== WebSocket.OPEN) return;
  const message = { command };
  if (arg !== undefined) message.arg = arg;
  if (id !== undefined) message.id = id;
  socket.send(JSON.stringify(message));
}

// The program may have 2 and 8 swapped (ScrollLock): the panel's buttons keep their meaning.
function key(k, id) {
  if (Number(state.KeySwap) === 1 && (k === "2" || k === "8")) k = k === "2" ? "8" : "2";
  send("char", k, id);
}

function wire() {
  for (const b of document.querySelectorAll("button[data-key]")) {
    b.addEventListener("click", () => key(b.dataset.key));
  }
  for (const b of document.querySelectorAll("button[data-command]")) {
    b.addEventListener("click", () => send(b.dataset.command));
  }
  wireLever();
}

document.addEventListener("DOMContentLoaded", () => {
  for (const figure of document.querySelectorAll(".gauge")) makeGauge(figure);
  applyTexts();
  makeScale();
  wire();
  setLink(false, "connecting");
  connect();
});
