// The remote cab panel: shows the train's state from the program's stream and sends the
// driver's keys as commands. Everything comes from this page's own server.
"use strict";

const token = new URLSearchParams(location.search).get("token") || "";
const state = {};
let socket = null;
let retry = 500;

const SVG = "http://www.w3.org/2000/svg";
const LAMPS = [
  ["Lamp_Door", "戸閉"], ["Lamp_Power", "力行"], ["Lamp_EB", "EB"], ["Lamp_Gen", "発電"],
  ["Lamp_Air", "空気"], ["Lamp_Ele", "電気"], ["Lamp_Ats", "ATS"], ["Lamp_G", "G"],
  ["Lamp_YG", "YG"], ["Lamp_Y", "Y"], ["Lamp_YY", "YY"], ["Lamp_R", "R"],
];
const ASPECTS = ["Lamp_R", "Lamp_YY", "Lamp_Y", "Lamp_YG", "Lamp_G"];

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

function makeLamps() {
  const box = document.getElementById("lamps");
  for (const [field, text] of LAMPS) {
    const lamp = document.createElement("div");
    lamp.className = "lamp";
    lamp.id = field;
    lamp.textContent = text;
    box.appendChild(lamp);
  }
}

// The notch scale from the emergency brake to the highest power notch seen so far.
let scale = { min: -8, max: 5 };
function makeScale() {
  const list = document.getElementById("notch-scale");
  list.textContent = "";
  for (let n = scale.min; n <= scale.max; ++n) {
    const li = document.createElement("li");
    li.dataset.notch = String(n);
    li.className = n > 0 ? "p" : n < 0 ? (n === scale.min ? "b eb" : "b") : "n";
    li.textContent = n > 0 ? `P${n}` : n < 0 ? (n === scale.min ? "EB" : `B${-n}`) : "N";
    list.appendChild(li);
  }
  const slider = document.getElementById("handle");
  slider.min = String(scale.min);
  slider.max = String(scale.max);
}

function handlePosition() {
  const p = Number(state.PowerNotch || 0);
  const b = Number(state.BrakeNotch || 0);
  return p > 0 ? p : b;
}

function render() {
  for (const node of document.querySelectorAll("[data-text]")) {
    const v = state[node.dataset.text];
    if (v !== undefined) node.textContent = String(v);
  }
  for (const figure of document.querySelectorAll(".gauge")) {
    const v = Number(state[figure.dataset.field]);
    if (!Number.isNaN(v)) figure.update(v);
  }
  for (const [field] of LAMPS) {
    document.getElementById(field).classList.toggle("on", state[field] === true);
  }
  const lit = ASPECTS.find((f) => state[f] === true);
  document.getElementById("aspect").className = "aspect " + (lit ? lit.slice(5) : "");
  const limit = Number(state.ShownLimit || 0);
  const board = document.getElementById("limit");
  board.hidden = !(limit > 0);
  document.getElementById("limit-value").textContent = limit > 0 ? String(limit) : "";
  // Kept in hundredths of a metre; shown in whole metres as the value display shows it.
  const metres = Math.round(Number(state.RemainingDistance || 0) / 100);
  document.getElementById("remaining").textContent = metres > 0 ? `${metres} m` : "—";
  const pos = handlePosition();
  if (pos > scale.max || pos < scale.min) {
    scale = { min: Math.min(scale.min, pos), max: Math.max(scale.max, pos) };
    makeScale();
  }
  for (const li of document.querySelectorAll("#notch-scale li")) {
    li.classList.toggle("on", Number(li.dataset.notch) === pos);
  }
  const slider = document.getElementById("handle");
  if (!slider.matches(":active")) slider.value = String(pos);
  if (state.Caption) document.title = state.Caption;
  showDrive();
}

// A finished drive is not shown as live: the gauges dim and the panel says that no drive
// runs (a program without the field always has one).
function driving() {
  return state.DriveRunning !== false;
}

function showDrive() {
  const on = driving();
  document.body.classList.toggle("no-drive", !on);
  document.getElementById("no-drive").hidden = on;
  const link = document.getElementById("link");
  if (link.classList.contains("on") || link.classList.contains("idle")) {
    link.className = "link " + (on ? "on" : "idle");
    link.title = on ? `connected: ${state.DriveTrain || ""}`.trim() : "connected: no drive";
  }
  const off = !linked || !on || state.readOnly === true;
  for (const b of document.querySelectorAll("button, input")) b.disabled = off;
}

let linked = false;
function setLink(on, text) {
  linked = on;
  const link = document.getElementById("link");
  link.className = "link " + (on ? "on" : "off");
  link.title = on ? "connected" : "not connected";
  document.getElementById("status").textContent = text || "";
  showDrive();
}

function connect() {
  const scheme = location.protocol === "https:" ? "wss" : "ws";
  socket = new WebSocket(`${scheme}://${location.host}/api/stream?token=${encodeURIComponent(token)}`);
  socket.onmessage = (event) => {
    const message = JSON.parse(event.data);
    if (message.type === "hello") {
      Object.assign(state, message.state);
      state.readOnly = message.readOnly === true;
      retry = 500;
      setLink(true, state.readOnly ? "読み取り専用" : "");
      render();
    } else if (message.type === "state") {
      Object.assign(state, message.changed);
      render();
    } else if ("ok" in message || "error" in message) {
      document.getElementById("status").textContent = message.error || "";
      // Only the reply to the slider's own step lets it take the next one.
      if (message.id === `handle-${handle.serial}`) {
        handle.pending = false;
        if (message.error) handle.target = null;
        chase();
      }
    }
  };
  socket.onclose = () => {
    setLink(false, "接続が切れました。再接続しています…");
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
  if (state.KeySwap === 1 && (k === "2" || k === "8")) k = k === "2" ? "8" : "2";
  send("char", k, id);
}

function wire() {
  for (const b of document.querySelectorAll("button[data-key]")) {
    b.addEventListener("click", () => key(b.dataset.key));
  }
  for (const b of document.querySelectorAll("button[data-command]")) {
    b.addEventListener("click", () => send(b.dataset.command));
  }
  // The one-handle slider: steps towards power or brake, one at a time, until the handle
  // stands where the slider was left (a train may have a hold position between N and B1).
  const slider = document.getElementById("handle");
  slider.addEventListener("change", () => {
    handle.target = Number(slider.value);
    handle.pending = false;
    handle.left = 40;
    chase();
  });
}

const handle = { target: null, pending: false, serial: 0, left: 0 };
function chase() {
  if (handle.target === null || handle.pending) return;
  const pos = handlePosition();
  const held = Number(state.HoldPosition || 0) !== 0;
  if ((pos === handle.target && !held) || handle.left <= 0) {
    handle.target = null;
    return;
  }
  handle.pending = true;
  --handle.left;
  ++handle.serial;
  key(pos < handle.target || (pos === handle.target && held && pos > 0) ? "8" : "2",
      `handle-${handle.serial}`);
}

document.addEventListener("DOMContentLoaded", () => {
  for (const figure of document.querySelectorAll(".gauge")) makeGauge(figure);
  makeLamps();
  makeScale();
  wire();
  setLink(false, "接続しています…");
  connect();
});
