"""The remote cab panel in a real browser: the program runs headless with --remote over the
demo, Chromium opens the panel, and the test checks that the panel follows a scripted drive,
that its controls drive the train, and that a wrong token gets nothing.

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
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

PROGRAM, DEMO, SHOTS = sys.argv[1:4]
PHONE = (390, 844)
DESKTOP = (1280, 900)


def browser(tmp):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + os.path.join(tmp, "profile")):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class RemotePanel(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        tmp = cls.tmp.name
        script = os.path.join(tmp, "drive.txt")
        # The doors of the demo close about ten seconds after the start; then power.
        with open(script, "w") as f:
            f.write("start\nchar f\nchar 5\nrun 11s\nchar 8\nchar 8\nrun 120s\n")
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(tmp, "config"))
        cls.program = subprocess.Popen(
            [PROGRAM, "--headless", "--data", DEMO, "--train", "789", "--remote", "0",
             "--script", script],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        line = ""
        while "remote cab:" not in line:
            line = cls.program.stderr.readline()
            if not line:
                raise RuntimeError("the program ended before its remote cab started")
        cls.url = re.search(r"(http://\S+)", line).group(1)
        cls.base = cls.url.split("/?")[0]
        cls.token = cls.url.split("token=")[1]
        cls.driver = browser(tmp)
        os.makedirs(SHOTS, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.program.kill()
        cls.program.wait()
        cls.tmp.cleanup()

    def api_state(self):
        with urllib.request.urlopen(self.base + "/api/state?token=" + self.token) as r:
            return json.load(r)

    def text(self, element_id):
        return self.driver.find_element(By.ID, element_id).text

    def wait(self, condition, timeout=20):
        try:
            return WebDriverWait(self.driver, timeout, poll_frequency=0.05).until(
                lambda d: condition())
        except Exception:
            state = self.api_state()
            print("state:", {k: state[k] for k in ("PowerNotch", "BrakeNotch", "PowerLabel",
                                                   "BrakeLabel", "Speed", "KeySwap")},
                  "log:", self.driver.get_log("browser"), flush=True)
            raise

    def shot(self, name, size, dark):
        self.driver.set_window_size(*size)
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": "dark" if dark else "light"}]})
        time.sleep(0.2)  # one frame of layout after the resize
        path = os.path.join(SHOTS, name + ".png")
        self.assertTrue(self.driver.save_screenshot(path), path)

    def test_panel(self):
        d = self.driver
        d.set_window_size(*PHONE)
        d.get(self.url)
        self.wait(lambda: "on" in d.find_element(By.ID, "link").get_attribute("class"))

        # The cab's own texts, as the cab shows them.
        self.wait(lambda: self.text("caption") == self.api_state()["Caption"])
        self.assertIn("789", self.text("caption"))
        self.assertFalse(d.find_element(By.ID, "no-drive").is_displayed())
        self.assertEqual(self.text("next-station"), self.api_state()["Label4"])

        # The scripted drive: neutral, then two power notches once the doors closed.
        self.wait(lambda: self.text("power-label") == "P2")
        self.wait(lambda: float(d.find_element(By.ID, "speedometer")
                                .get_attribute("data-value")) > 1.0)
        self.wait(lambda: self.text("digi-speed") == self.api_state()["digi_speed"], 3)
        lit = d.find_element(By.CSS_SELECTOR, '#notch-scale li.on').text
        self.assertEqual(lit, "P2")

        def lamps_agree():
            state = self.api_state()
            return all(("on" in d.find_element(By.ID, name).get_attribute("class"))
                       == state[name] for name in state if name.startswith("Lamp_"))
        self.wait(lamps_agree, 3)
        self.assertTrue(self.api_state()["Lamp_Power"])
        self.shot("phone-light", PHONE, False)
        self.shot("phone-dark", PHONE, True)
        self.shot("desktop-dark", DESKTOP, True)
        self.shot("desktop-light", DESKTOP, False)

        # The panel's controls drive the train: two brake steps take the power off.
        for _ in range(2):
            d.find_element(By.ID, "brake-step").click()
        self.wait(lambda: self.api_state()["PowerNotch"] == 0, 3)
        self.wait(lambda: self.text("power-label") == self.api_state()["PowerLabel"], 3)
        d.find_element(By.ID, "power-step").click()
        self.wait(lambda: self.api_state()["PowerNotch"] == 1, 3)
        # The one-handle slider, moved to P3 and to B2: the handle follows step by step.
        for value, field, want in (("3", "PowerNotch", 3), ("-2", "BrakeNotch", -2)):
            d.execute_script("const s = document.getElementById('handle'); s.value = arguments[0];"
                             "s.dispatchEvent(new Event('change'));", value)
            self.wait(lambda: self.api_state()[field] == want, 5)
        self.assertEqual(self.api_state()["PowerNotch"], 0)
        self.wait(lambda: self.text("brake-label") == "B2", 3)
        d.find_element(By.ID, "emergency").click()
        self.wait(lambda: self.api_state()["EffBrakeNotch"] < -7 or
                  self.api_state()["BrakeNotch"] < -7, 3)
        self.wait(lambda: "eb" in d.find_element(By.CSS_SELECTOR, '#notch-scale li.on')
                  .get_attribute("class"), 3)

        # The drive ends: the panel says that no drive runs, dims the cab and takes no command.
        request = urllib.request.Request(
            self.base + "/api/command?token=" + self.token, data=b'{"command": "close"}',
            headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request) as r:
            self.assertEqual(json.load(r), {"ok": True})
        self.wait(lambda: d.find_element(By.ID, "no-drive").is_displayed(), 3)
        self.assertFalse(self.api_state()["DriveRunning"])
        self.assertIn("idle", d.find_element(By.ID, "link").get_attribute("class"))
        self.assertFalse(d.find_element(By.ID, "power-step").is_enabled())
        self.shot("phone-no-drive", PHONE, False)
        self.shot("desktop-no-drive-dark", DESKTOP, True)

    def test_wrong_token_gets_nothing(self):
        for url in (self.base + "/?token=0123456789abcdef0123456789abcdef", self.base + "/"):
            with self.assertRaises(urllib.error.HTTPError) as caught:
                urllib.request.urlopen(url)
            self.assertEqual(caught.exception.code, 401)
            self.assertEqual(caught.exception.read(), b"")
        d = self.driver
        d.get(self.base + "/?token=0123456789abcdef0123456789abcdef")
        self.assertNotIn("速度", d.page_source)
        self.assertEqual(d.find_elements(By.ID, "speedometer"), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
