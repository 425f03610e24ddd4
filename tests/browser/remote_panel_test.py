"""The remote cab panel in a real browser: the program runs headless with --remote over the
demo, once for each train, and Chromium drives it from the panel alone, on a phone and on a
desktop. The test checks that the panel shows what the cab shows (the train's own handle and
lamps, the signal, the limit and its warning, the gradient, the forced emergency brake and
what it takes to release it), that its controls and its lever (dragged by a finger) drive the
train, that a finished drive leaves nothing of itself on the panel, and that a wrong token gets
nothing.

usage: remote_panel_test.py PROGRAM DEMO_DIR SHOTS_DIR
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

PROGRAM, DEMO, SHOTS = sys.argv[1:4]
PHONE = (390, 844)
PHONE_SIDEWAYS = (844, 390)
TABLET = (820, 1180)
DESKTOP = (1280, 900)

# The handles of the demo's trains as their train files and screen strings make them.
SCALE_789 = ["P5", "P4", "P3", "P2", "P1", "N", "抑速", "B1", "B2", "B3", "B4", "B5", "B6", "B7",
             "非常"]
SCALE_701 = ["P4", "P3", "P2", "P1", "N", "重なり", "ブレーキ", "非常"]


def browser(tmp, lang):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--hide-scrollbars", "--lang=" + lang,
                 "--user-data-dir=" + os.path.join(tmp, "profile-" + lang)):
        options.add_argument(flag)
    options.add_experimental_option("prefs", {"intl.accept_languages": lang})
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class Drive:
    """One headless program with the remote cab, the drive's commands from the interface."""

    def __init__(self, train, tmp, port=0):
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(tmp, "config"))
        # The script only keeps the program running once the drive is closed.
        script = os.path.join(tmp, "wait.txt")
        with open(script, "w") as f:
            f.write("run 600s\n")
        self.program = subprocess.Popen(
            [PROGRAM, "--headless", "--data", DEMO, "--train", train, "--remote", str(port),
             "--script", script],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        line = ""
        while "remote cab:" not in line:
            line = self.program.stderr.readline()
            if not line:
                raise RuntimeError("the program ended before its remote cab started")
        self.url = re.search(r"(http://\S+)", line).group(1)
        self.base = self.url.split("/?")[0]
        self.token = self.url.split("token=")[1]
        self.port = int(self.base.rsplit(":", 1)[1])

    def state(self):
        with urllib.request.urlopen(self.base + "/api/state?token=" + self.token) as r:
            return json.load(r)

    def command(self, name, arg=None):
        body = {"command": name}
        if arg is not None:
            body["arg"] = arg
        request = urllib.request.Request(
            self.base + "/api/command?token=" + self.token, data=json.dumps(body).encode(),
            headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request) as r:
            return json.load(r)

    def stop(self):
        self.program.kill()
        self.program.wait()


class RemotePanel(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        os.makedirs(SHOTS, exist_ok=True)
        cls.browsers = {}
        cls.drives = []

    @classmethod
    def tearDownClass(cls):
        for b in cls.browsers.values():
            b.quit()
        for drive in cls.drives:
            drive.stop()
        cls.tmp.cleanup()

    def use_browser(self, lang):
        if lang not in self.browsers:
            self.browsers[lang] = browser(self.tmp.name, lang)
        self.driver = self.browsers[lang]

    def drive(self, train, port=0):
        drive = Drive(train, self.tmp.name, port)
        self.drives.append(drive)
        return drive

    def find(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def text(self, element_id):
        return self.find(element_id).text

    def attr(self, element_id, name):
        return self.find(element_id).get_attribute(name)

    def wait(self, condition, timeout=10, what=""):
        try:
            return WebDriverWait(self.driver, timeout, poll_frequency=0.05).until(
                lambda d: condition())
        except Exception:
            state = self.current.state()
            print("waiting for", what, "state:",
                  {k: state.get(k) for k in ("PowerNotch", "BrakeNotch", "HoldPosition",
                                             "FrameIndex", "ShownSignalCode", "ForcedEB",
                                             "ATSAlarm", "LimitWarning", "WarnedLimit",
                                             "Speed")},
                  "log:", self.driver.get_log("browser"), flush=True)
            raise

    def handle_is(self, power, brake, hold=0):
        state = self.current.state()
        return (state["PowerNotch"], state["BrakeNotch"], state["HoldPosition"]) == \
            (power, brake, hold)

    def screen(self, size):
        """The page's viewport exactly as a device of that size gives it (a phone's and a
        tablet's with touch), whatever the headless window's own frame."""
        width, height = size
        mobile = width < 1000 or height > width
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {
            "enabled": mobile, "maxTouchPoints": 5})

    def shot(self, name, size, dark=False):
        self.screen(size)
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": "dark" if dark else "light"}]})
        time.sleep(0.25)  # a frame of layout after the resize
        # One screen: nothing lies below the viewport or beside it, and each of the cab's main
        # parts is there to be seen, not cut off by its box.
        overflow = self.driver.execute_script(
            "const e = document.scrollingElement;"
            "const seen = id => { const n = document.getElementById(id);"
            "  const r = n.getBoundingClientRect();"
            "  const at = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);"
            "  return r.height > 10 && r.bottom <= innerHeight + 1 && r.right <= innerWidth + 1 &&"
            "    at !== null && (n.contains(at) || at.contains(n)) ? 0 : id; };"
            "return [e.scrollHeight - innerHeight, e.scrollWidth - innerWidth,"
            " ...['speedometer', 'handle', 'emergency', 'ats-reset', 'signal', 'limit', 'slope',"
            "     'remaining', 'Lamp_Ats', 'start'].map(seen)];")
        self.assertEqual(overflow, [0] * 12, f"{name}: the panel is not one screen")
        path = os.path.join(SHOTS, name + ".png")
        self.assertTrue(self.driver.save_screenshot(path), path)

    def scale(self):
        return [li.text for li in self.driver.find_elements(By.CSS_SELECTOR, "#notch-scale li")]

    def lit(self):
        return [li.text for li in
                self.driver.find_elements(By.CSS_SELECTOR, "#notch-scale li.on")]

    def touch_drag(self, from_text, to_text, steps=12):
        """A finger on one position of the lever, slid to another, then lifted."""
        def centre(text):
            return self.driver.execute_script(
                "const li = [...document.querySelectorAll('#notch-scale li')]"
                "  .find(l => l.textContent === arguments[0]);"
                "const r = li.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];",
                text)
        (x0, y0), (x1, y1) = centre(from_text), centre(to_text)
        send = lambda kind, x, y: self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [] if kind == "touchEnd" else [{"x": x, "y": y}]})
        send("touchStart", x0, y0)
        for i in range(1, steps + 1):
            send("touchMove", x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
            time.sleep(0.06)  # stream messages arrive meanwhile
        send("touchEnd", x1, y1)

    def mouse_drag(self, from_text, to_text):
        """The mouse pressed on one position of the lever, moved to another, released."""
        def item(text):
            return next(li for li in self.driver.find_elements(By.CSS_SELECTOR, "#notch-scale li")
                        if li.text == text)
        ActionChains(self.driver).move_to_element(item(from_text)).click_and_hold() \
            .move_to_element(item(to_text)).pause(0.3).release().perform()

    def open_panel(self, drive, size):
        self.current = drive
        self.screen(size)
        self.driver.get(drive.url)
        self.wait(lambda: "on" in self.attr("link", "class"), what="the link")

    def test_both_trains_from_the_panel(self):
        """789 on a phone, then the program restarted with 701 on the same address: the open
        panel follows it, on a desktop, and in an English browser too."""
        self.use_browser("ja")
        first = self.drive_789_on_a_phone()
        self.drive_701_after_a_restart(first)

    def drive_789_on_a_phone(self):
        d = self.drive("789")
        self.open_panel(d, PHONE)
        # The train's own handle and lamps: 789's two levers, its hold position, its pictures.
        self.wait(lambda: self.scale() == SCALE_789, what="789's scale")
        self.wait(lambda: self.lit() == ["非常"], what="the emergency notch")
        self.assertEqual(self.attr("notch-scale", "innerHTML").count('class="emergency'), 1)
        self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, "#Lamp_Gen img"))

        def lamps_agree():
            state = d.state()
            return all(("on" in self.attr(name, "class")) == state[name]
                       for name in state if name.startswith("Lamp_"))
        self.wait(lamps_agree, 3, what="the lamps")
        self.assertEqual(self.text("caption"), d.state()["Caption"])
        self.assertEqual(self.text("emergency"), "非常ブレーキ")

        # A refused command is told in the panel's language.
        self.driver.execute_script("send('station', '99')")
        self.wait(lambda: self.text("status") ==
                  "運転中の列車がこのコマンドを受け付けませんでした。", what="the Japanese error")
        self.find("start").click()
        self.wait(lambda: d.state()["WaitingForStart"] == 0, what="the start")
        self.wait(lambda: self.text("status") == "", what="the error cleared")
        # A finger drags the lever from the emergency notch to neutral, through the hold.
        self.touch_drag("非常", "N")
        self.wait(lambda: self.handle_is(0, 0), what="neutral by touch")
        self.wait(lambda: self.lit() == ["N"], what="N lit")

        # Uphill, then a limit's warning stretch with its value, then the limit in force and
        # downhill (the test moves the train with the program's own keys: F8 1000, F6 100).
        for key in ("F8", "F8"):
            d.command("vkey", key)
        self.wait(lambda: self.text("slope-direction") == "上り" and
                  self.text("slope-value") == "12.5‰", what="uphill")
        for key in ("F6", "F6"):
            d.command("vkey", key)
        self.wait(lambda: self.attr("limit", "data-state") == "warning", what="limit warning")
        self.assertEqual(self.text("limit-value"), "60")
        self.assertEqual(d.state()["WarnedLimit"], 60)
        self.shot("789-phone-limit-warning", PHONE)
        d.command("vkey", "F8")
        self.wait(lambda: self.attr("limit", "data-state") == "limit" and
                  self.text("limit-value") == "60", what="limit in force")
        self.wait(lambda: self.text("slope-direction") == "下り", what="downhill")

        # A stop signal comes into view: its aspect, the ATS alarm, then, unconfirmed, the
        # protection's emergency brake with what releases it.
        for _ in range(6):
            d.command("vkey", "F6")
        self.wait(lambda: self.attr("signal", "data-aspect") == "R", what="red aspect")
        self.assertEqual(d.state()["ShownSignalCode"], 13)
        self.assertEqual(len(self.driver.find_elements(
            By.CSS_SELECTOR, "#signal-head .signal-lamp.R.on")), 1)
        self.wait(lambda: self.find("ats-alarm").is_displayed(), what="the ATS alarm")
        self.wait(lambda: self.find("forced").is_displayed(), 8, what="the forced brake")
        self.assertIn("ATS", self.text("forced-title"))
        self.assertTrue(self.find("forced-notch").is_displayed())
        self.assertEqual(self.text("forced-notch"), "非常制動")
        self.assertIn("needed", self.attr("emergency", "class"))
        self.assertNotIn("needed", self.attr("ats-reset", "class"))
        self.assertEqual(self.lit(), ["N"])  # the handle itself stands where it was
        self.shot("789-phone-forced-brake", PHONE)
        self.shot("789-phone-sideways-forced-brake", PHONE_SIDEWAYS)
        self.shot("789-tablet-dark", TABLET, dark=True)
        self.screen(PHONE)

        self.find("emergency").click()
        self.wait(lambda: "done" in self.attr("step-eb", "class"), what="EB step done")
        self.wait(lambda: "done" in self.attr("step-stop", "class"), what="standstill")
        self.wait(lambda: "needed" in self.attr("ats-reset", "class"), what="reset needed")
        self.find("ats-reset").click()
        self.wait(lambda: d.state()["ForcedEB"] == 0, what="the reset")
        self.wait(lambda: not self.find("forced").is_displayed(), what="no forced brake")
        self.wait(lamps_agree, 3, what="the lamps after the reset")

        # The drive ends: nothing of it stays on the panel beside the banner.
        d.command("close")
        self.wait(lambda: self.find("no-drive").is_displayed(), what="no drive")
        self.assertFalse(d.state()["DriveRunning"])
        self.assertIn("idle", self.attr("link", "class"))
        self.assertFalse(self.find("power-step").is_enabled())
        self.assertEqual(self.text("clock"), "--:--:--")
        for element_id in ("next-station", "power-label", "brake-label", "slope-value"):
            self.assertIn(self.text(element_id), ("", "—"), element_id)
        self.assertEqual(self.lit(), [])
        self.assertEqual(self.attr("signal", "data-aspect"), "none")
        self.assertFalse(self.find("forced").is_displayed())
        self.shot("789-phone-no-drive", PHONE)
        return d

    def drive_701_after_a_restart(self, first):
        first.stop()
        d = self.drive("701", first.port)
        self.assertEqual(d.url, first.url)  # the same address and token
        self.current = d
        # The open panel reconnects by itself and keeps nothing of the last program.
        self.wait(lambda: "on" in self.attr("link", "class"), 15, what="the reconnection")
        self.wait(lambda: self.scale() == SCALE_701, what="701's scale after the restart")
        state = d.state()
        self.assertEqual(self.text("caption"), state["Caption"])
        self.assertEqual(self.text("next-station"), state["Label4"])
        self.assertEqual(self.text("clock"), state["Label3"])
        self.assertFalse(self.find("no-drive").is_displayed())
        self.screen(DESKTOP)
        # 701: one lever, a brake of release, lap, apply and emergency, no hold position.
        self.wait(lambda: self.scale() == SCALE_701, what="701's scale")
        self.wait(lambda: self.lit() == ["非常"], what="the emergency notch")
        emergency = self.driver.find_element(By.CSS_SELECTOR, "#notch-scale li.on")
        self.assertIn("emergency", emergency.get_attribute("class"))
        self.find("start").click()
        self.wait(lambda: d.state()["WaitingForStart"] == 0, what="the start")

        # The signal in view, as its display code groups it.
        groups = {"R": {0, 3, 6, 9, 13, 17}, "YY": {14, 18}, "Y": {1, 4, 7, 10, 15, 19},
                  "YG": {11, 20}, "G": {2, 5, 8, 12, 16, 21}}
        self.wait(lambda: d.state()["ShownSignalCode"] != 999, what="a signal")
        code = d.state()["ShownSignalCode"]
        aspect = next(a for a, codes in groups.items() if code in codes)
        self.wait(lambda: self.attr("signal", "data-aspect") == aspect, what="the aspect")

        # The lever dragged with the mouse to lap, then to P2; the buttons step it back.
        self.mouse_drag("非常", "重なり")
        self.wait(lambda: self.handle_is(0, -1), what="lap")
        self.wait(lambda: self.lit() == ["重なり"] and self.text("brake-label") == "重なり",
                  what="lap lit")
        self.mouse_drag("重なり", "P2")
        self.wait(lambda: self.handle_is(2, 0), what="P2")
        self.wait(lambda: self.lit() == ["P2"] and self.text("power-label") == "P2",
                  what="P2 lit")
        for _ in range(2):
            self.find("brake-step").click()
        self.wait(lambda: self.handle_is(0, 0), what="neutral by the buttons")

        # A limit's warning stretch ahead: F8 to frame 1300, F6 twice to 1500.
        for key in ("F8", "F6", "F6"):
            d.command("vkey", key)
        self.wait(lambda: self.attr("limit", "data-state") == "warning" and
                  self.text("limit-value") == "60", what="701's limit warning")
        self.shot("701-desktop", DESKTOP)
        self.shot("701-desktop-dark", DESKTOP, dark=True)
        self.shot("701-phone-sideways", PHONE_SIDEWAYS)

        # A browser in English: the panel's own texts follow it (the program names no language
        # of its own), the cab's stay the train's; a refused command is told in English too.
        self.use_browser("en-US")
        self.open_panel(d, DESKTOP)
        self.assertEqual(self.driver.execute_script("return document.documentElement.lang"), "en")
        self.assertEqual(self.text("emergency"), "Emergency brake")
        self.assertEqual(self.text("ats-reset"), "ATS reset")
        self.wait(lambda: self.scale() == SCALE_701, what="701's scale in English")
        self.driver.execute_script("send('station', '99')")
        self.wait(lambda: self.text("status") == "The drive refused that command.",
                  what="the English error")
        self.shot("701-desktop-english", DESKTOP)

    def test_wrong_token_gets_nothing(self):
        self.use_browser("ja")
        d = self.drive("789") if not self.drives else self.drives[-1]
        self.current = d
        for url in (d.base + "/?token=0123456789abcdef0123456789abcdef", d.base + "/",
                    d.base + "/api/train?token=0123456789abcdef0123456789abcdef"):
            with self.assertRaises(urllib.error.HTTPError) as caught:
                urllib.request.urlopen(url)
            self.assertEqual(caught.exception.code, 401)
            self.assertEqual(caught.exception.read(), b"")
        self.driver.get(d.base + "/?token=0123456789abcdef0123456789abcdef")
        self.assertNotIn("speedometer", self.driver.page_source)
        self.assertEqual(self.driver.find_elements(By.ID, "speedometer"), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
