"""What the viewer's tests and its benchmark share: converting with --browse, Debian's headless
chromium driven through chromedriver, a viewer page read through it, and a folder served over
HTTP by a process of the test's own."""
import json
import os
import shutil
import socket
import subprocess
import sys
import time
import urllib.request

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
CONVERT = os.path.abspath(os.environ.get(
    "FOLIVEX_CONVERT", os.path.join(TOP, "build", "tools", "folivex-convert", "folivex-convert")))
WAIT_SECONDS = 20


def convert(source, folder, prefix="", *options):
    """folivex-convert --browse of source into folder; the address of its index page."""
    done = subprocess.run([CONVERT, "-q", "--browse", "-o", folder, "-p", prefix] + list(options) +
                          [source], capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        raise AssertionError("folivex-convert failed (%d): %s%s" % (done.returncode, done.stdout, done.stderr))
    return os.path.join(folder, prefix + "index.html")


def file_url(path):
    return "file://" + urllib.request.pathname2url(os.path.abspath(path))


def chromium(window=(1200, 700)):
    """Headless chromium with its performance log (the requests it makes) kept. --no-sandbox:
    CI runs as root, where chromium's sandbox will not start."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--no-first-run", "--disable-background-networking", "--disable-sync",
                "--disable-component-update", "--window-size=%d,%d" % window):
        options.add_argument(arg)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def requests_made(driver):
    """The addresses the browser asked for since the last call (its performance log)."""
    urls = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message.get("method") == "Network.requestWillBeSent":
            urls.append(message["params"]["request"]["url"])
    return urls


class Viewer:
    """The viewer page in a browser, read the way a reader sees it."""

    def __init__(self, driver):
        self.driver = driver

    def wait(self, condition, what):
        try:
            return WebDriverWait(self.driver, WAIT_SECONDS).until(lambda d: condition())
        except TimeoutException:
            raise AssertionError("timed out waiting for %s; page shown: %s, notice: %r" % (
                what, self.shown(), self.js("return document.getElementById('notice').textContent")))

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def open(self, url):
        self.driver.get(url)
        self.wait(lambda: self.shown() is not None, "a page to be shown")

    def shown(self):
        """The number of the page drawn, None before the first."""
        value = self.js("var h = document.getElementById('page-host'); return h && h.dataset.page || null")
        return int(value) if value else None

    def wait_page(self, number):
        self.wait(lambda: self.shown() == number, "page %d" % number)

    def page_text(self):
        return self.js("return document.getElementById('page-host').shadowRoot.querySelector('.folivex-page').textContent")

    def hash(self):
        return self.js("return location.hash")

    def text_of(self, element_id):
        return self.js("return document.getElementById(arguments[0]).textContent", element_id)

    def in_page(self, selector):
        """The elements of the drawn page that match selector."""
        return self.js("return Array.from(document.getElementById('page-host').shadowRoot.querySelectorAll(arguments[0]))",
                       selector)

    def in_view(self, element):
        """Whether element is within the visible part of the scrolled page area."""
        return self.js("""
            const r = arguments[0].getBoundingClientRect(), m = document.getElementById('main').getBoundingClientRect();
            return r.height > 0 && r.top >= m.top - 1 && r.bottom <= m.bottom + 1;""", element)

    def search(self, phrase):
        """Types phrase into the search box and waits for its answer."""
        box = self.driver.find_element("id", "search")
        box.clear()
        box.send_keys(phrase + "\n")
        self.wait(lambda: self.js("return document.getElementById('results').dataset.query") == phrase,
                  "the answer to %r" % phrase)
        return self.js("""return Array.from(document.querySelectorAll('#results-list > li')).map(li => ({
            href: li.querySelector('a').getAttribute('href'), text: li.textContent,
            mark: (li.querySelector('mark') || {}).textContent || null}))""")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Served:
    """A folder served by python3 -m http.server on 127.0.0.1; ended by its process id."""

    def __init__(self, folder):
        self.port = free_port()
        self.process = subprocess.Popen(
            [sys.executable, "-m", "http.server", "--bind", "127.0.0.1", str(self.port)], cwd=folder,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.url = "http://127.0.0.1:%d/" % self.port
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            try:
                urllib.request.urlopen(self.url, timeout=2).close()
                break
            except OSError:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    self.close()
                    raise AssertionError("the HTTP server on port %d did not answer" % self.port)
                time.sleep(0.1)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def copy_folder(source, target):
    shutil.copytree(source, target)
    return target
