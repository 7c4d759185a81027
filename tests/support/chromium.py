"""A headless Chromium driven through Selenium, for the page's tests, the storm, the benchmark
and the screenshots.

Chromium and its driver come from Debian (chromium, chromium-driver) and are driven with
python3-selenium; nothing is downloaded. Chromium's sandbox is left on, except when running as
root, where Chromium refuses to start with it.
"""

import contextlib
import os
import shutil
import tempfile
import time
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


class _Chromedriver(Service):
    """chromedriver, started and stopped as selenium does it, and waited for only as long as it
    takes: selenium looks for the driver's port every half second while it starts and every
    second while it stops, which cost every browser of a test a second or more for nothing."""

    LONGEST = 30  # seconds, as selenium waits at most

    def start(self):
        self._start_process(self.path)
        deadline = time.monotonic() + self.LONGEST
        while not self.is_connectable():
            self.assert_process_still_running()
            if time.monotonic() > deadline:
                raise RuntimeError(f"chromedriver took no connection in {self.LONGEST} s")
            time.sleep(0.01)

    def send_remote_shutdown_command(self):
        try:
            urllib.request.urlopen(f"{self.service_url}/shutdown", timeout=self.LONGEST)
        except OSError:  # gone already, or gone while it answered
            return
        deadline = time.monotonic() + self.LONGEST
        while self.is_connectable() and time.monotonic() < deadline:
            time.sleep(0.01)


@contextlib.contextmanager
def chromium(width=800, height=600, scale=1.0, touch=False, extra_args=(), headless=True,
             page_load="normal"):
    """A headless Chromium with its console and network logs kept; with headless False, a window
    on the X display that DISPLAY names. With page_load "none" a navigation returns at once
    instead of once the page has loaded, for a page whose load is held up on purpose."""
    options = webdriver.ChromeOptions()
    options.page_load_strategy = page_load
    options.binary_location = CHROMIUM
    profile = tempfile.mkdtemp(prefix="krokvall-chromium-")
    for arg in (*(["--headless=new"] if headless else []), f"--window-size={width},{height}",
                f"--force-device-scale-factor={scale}", "--disable-gpu-sandbox",
                "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--metrics-recording-only", "--password-store=basic",
                f"--user-data-dir={profile}", *extra_args):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    driver = webdriver.Chrome(service=_Chromedriver(CHROMEDRIVER), options=options)
    driver.profile_dir = profile  # names this browser's processes among others'
    try:
        if touch:
            driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                   {"enabled": True, "maxTouchPoints": 1})
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
