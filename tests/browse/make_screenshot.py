#!/usr/bin/python3
"""Makes docs/browse.png: the viewer over examples/sample/sample.docx in headless chromium,
with a search answered so that the picture shows the results and a phrase marked.

usage: tests/browse/make_screenshot.py [OUTPUT.png]   (FOLIVEX_CONVERT names the command)"""
import os
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browsers import TOP, Viewer, chromium, convert, file_url  # noqa: E402


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "docs", "browse.png")
    with tempfile.TemporaryDirectory(prefix="folivex-browse-shot-") as folder:
        index = convert(os.path.join(TOP, "examples", "sample", "sample.docx"), folder)
        driver = chromium(window=(1100, 680))
        try:
            view = Viewer(driver)
            view.open(file_url(index))
            view.search("figures")
            driver.find_element("css selector", "#results-list a").click()
            view.wait(lambda: view.in_page("mark"), "the phrase marked")
            driver.save_screenshot(output)
        finally:
            driver.quit()
    print(output)


if __name__ == "__main__":
    main()
