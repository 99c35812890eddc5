"""The browsable result (folivex-convert --browse) in real browsers: its index page opened from
disk in headless chromium (the outline, moves, the address and history, links between pages,
search, text that looks like markup, no request leaving the folder), the same folder served
over HTTP, and a smoke test in Firefox.

FOLIVEX_CONVERT names the command (CMake passes the build tree's); the office server must be
registered (scripts/register-office.sh), as for every test that converts."""
import json
import os
import re
import subprocess
import sys
import unicodedata

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browse_documents as docs  # noqa: E402
from browsers import Served, Viewer, chromium, convert, copy_folder, file_url, requests_made  # noqa: E402

PREFIX = "browse-"
# A prefix that has to be escaped in an address: the viewer and the command must agree on it.
ODD_PREFIX = "p #1 "


@pytest.fixture(scope="session")
def documents(tmp_path_factory):
    return docs.write(str(tmp_path_factory.mktemp("documents")))


@pytest.fixture(scope="session")
def converted(documents, tmp_path_factory):
    """The ten-page document converted with --browse; the folder and its index page."""
    folder = str(tmp_path_factory.mktemp("browse"))
    return folder, convert(documents["browse"], folder, PREFIX)


@pytest.fixture(scope="session")
def labelled(documents, tmp_path_factory):
    folder = str(tmp_path_factory.mktemp("labels"))
    return folder, convert(documents["labels"], folder, ODD_PREFIX)


@pytest.fixture(scope="session")
def browser():
    driver = chromium()
    yield driver
    driver.quit()


@pytest.fixture
def viewer(browser, converted):
    """The index page opened from disk, at page 1; the request log holds what that asked for."""
    view = Viewer(browser)
    requests_made(browser)
    view.open(file_url(converted[1]))
    return view


def outline_link(view, text):
    links = [a for a in view.driver.find_elements("css selector", "#outline a") if a.text == text]
    assert len(links) == 1, "outline entries %r: %d" % (text, len(links))
    return links[0]


def heading_element(view, text):
    found = [h for h in view.in_page("h1, h2, h3, p") if " ".join(h.text.split()) == text]
    assert found, "no element with %r on the page shown" % text
    return found[0]


def test_outline_entry_opens_its_page_at_the_heading(viewer):
    outline_link(viewer, docs.HEADING_ON_6).click()
    viewer.wait_page(6)
    assert re.fullmatch(r"#page=6&at=[^&]+", viewer.hash())
    assert viewer.text_of("page-box") == "page 6 of 10"
    # The heading stands below a long paragraph: opening the page at it has to scroll.
    assert viewer.js("return document.getElementById('main').scrollTop") > 0
    assert viewer.in_view(heading_element(viewer, docs.HEADING_ON_6))


def click_inside_page(view):
    paragraph = [p for p in view.in_page("p") if p.text.strip()][-1]
    ActionChains(view.driver).move_to_element(paragraph).click().perform()


def press(view, key):
    ActionChains(view.driver).send_keys(key).perform()


MOVES = [
    # (what is done, the page it starts on, the page it ends on)
    ("next", 3, 4),
    ("previous", 3, 2),
    ("ArrowRight", 3, 4),
    ("ArrowLeft", 3, 2),
    ("PageDown", 3, 4),
    ("PageUp", 3, 2),
    ("click inside, ArrowRight", 3, 4),
    ("click inside, ArrowLeft", 3, 2),
    ("click inside, PageDown", 3, 4),
    ("link inside focused, ArrowRight", 1, 2),
    ("ArrowRight", 10, 10),  # the last page: nowhere to go
    ("ArrowLeft", 1, 1),
    ("search box, ArrowRight", 3, 3),  # keys in the search box stay there
]
KEYS = {"ArrowRight": Keys.ARROW_RIGHT, "ArrowLeft": Keys.ARROW_LEFT, "PageDown": Keys.PAGE_DOWN,
        "PageUp": Keys.PAGE_UP}


@pytest.mark.parametrize("action,start,end", MOVES)
def test_moves(viewer, converted, action, start, end):
    viewer.open(file_url(converted[1]) + "#page=%d" % start)
    viewer.wait_page(start)
    if action in ("next", "previous"):
        viewer.driver.find_element("id", action).click()
    else:
        key = action.split(", ")[-1]
        if action.startswith("click inside"):
            click_inside_page(viewer)
        if action.startswith("link inside"):
            link = viewer.in_page("a[href]")[0]
            viewer.js("arguments[0].focus()", link)
            assert viewer.js("return document.getElementById('page-host').shadowRoot.activeElement") == link
        if action.startswith("search box"):
            viewer.driver.find_element("id", "search").click()
        press(viewer, KEYS[key])
    if start != end:
        viewer.wait_page(end)
    else:
        # Give a move that should not happen the time to happen.
        viewer.js("return new Promise(r => setTimeout(r, 300))")
    assert viewer.shown() == end
    assert viewer.hash() == "#page=%d" % end
    assert viewer.text_of("page-box") == "page %d of 10" % end


def test_address_opens_a_page_and_back_returns(viewer, converted):
    index = file_url(converted[1])
    viewer.driver.get(index + "#page=4")
    viewer.wait_page(4)
    assert "1 Overview" not in viewer.page_text() and "3 Methods" in viewer.page_text()
    viewer.driver.find_element("id", "next").click()
    viewer.wait_page(5)
    viewer.driver.back()
    viewer.wait_page(4)
    viewer.driver.back()
    viewer.wait_page(1)
    viewer.driver.forward()
    viewer.wait_page(4)
    # Opened afresh at the address, as a bookmark would.
    viewer.open(index + "#page=7")
    viewer.wait_page(7)
    assert docs.ACCENTED in viewer.page_text()


def test_contents_link_opens_the_page_of_its_heading(viewer):
    links = [a for a in viewer.in_page("a[href]") if a.text == "See the results"]
    assert len(links) == 1
    links[0].click()
    viewer.wait_page(8)
    assert viewer.hash() == "#page=8&at=" + docs.BOOKMARK
    assert viewer.in_view(heading_element(viewer, docs.HEADING_ON_8))
    viewer.driver.back()
    viewer.wait_page(1)


def fold(text):
    text = unicodedata.normalize("NFD", text)
    return "".join(c for c in text if not unicodedata.combining(c)).lower()


SEARCHES = [
    # (phrase typed, pages listed, text marked on the page)
    ("creme brulee a la facon", [7], "Crème brûlée à la façon"),
    ("CRÈME BRÛLÉE", [7], "Crème brûlée"),
    ("cReMe   bRuLeE", [7], "Crème brûlée"),
    (docs.CJK, [9], docs.CJK),
    ("大学", [9], "大学"),
    ("<script>", [9], "<script>"),
    ("3.2 measures", [6], "3.2 Measures"),
]


@pytest.mark.parametrize("phrase,listed,marked", SEARCHES)
def test_search_lists_the_pages_and_marks_the_phrase(viewer, phrase, listed, marked):
    results = viewer.search(phrase)
    assert [int(re.match(r"#page=(\d+)", r["href"]).group(1)) for r in results] == listed
    # The snippet shows the document's own text around the hit, the hit marked.
    assert [fold(r["mark"]) for r in results] == [fold(marked)] * len(listed)
    assert "hold" in viewer.text_of("results-summary")
    viewer.driver.find_element("css selector", "#results-list a").click()
    viewer.wait_page(listed[0])
    marks = [m.text for m in viewer.in_page("mark")]
    assert marks and all(fold(m) == fold(marked) for m in marks), marks
    assert viewer.in_view(viewer.in_page("mark")[0])


def test_search_for_a_word_on_no_page_says_so(viewer):
    assert viewer.search("zyzzyva") == []
    assert viewer.text_of("results-summary") == "no page holds \u201czyzzyva\u201d"


def test_text_like_markup_is_shown_as_text_and_runs_nothing(viewer, converted):
    title = viewer.js("return document.title")
    viewer.open(file_url(converted[1]) + "#page=9")
    viewer.wait_page(9)
    assert docs.SCRIPT_TEXT in viewer.page_text()
    assert viewer.in_page("script, img, [onerror], [onclick]") == []
    # The link may have lost its address or its element: what holds its text is clicked.
    holders = [e for e in viewer.in_page("a, p") if e.text == "a link that would run a script"]
    assert holders
    assert [e.get_attribute("href") for e in holders if re.match(r"\s*javascript:", e.get_attribute("href") or "", re.I)] == []
    holders[-1].click()
    viewer.js("return new Promise(r => setTimeout(r, 300))")
    assert viewer.js("return document.title") == title
    assert viewer.shown() == 9


def picture_loaded(view):
    """The width of the drawn page's picture as loaded (0: not loaded), once it is settled."""
    view.wait(lambda: view.js("const i = document.getElementById('page-host').shadowRoot.querySelector('img');"
                              " return i !== null && i.complete"), "the picture to settle")
    return view.js("return document.getElementById('page-host').shadowRoot.querySelector('img').naturalWidth")


def test_picture_is_drawn_from_the_folder(viewer, converted):
    viewer.open(file_url(converted[1]) + "#page=10")
    viewer.wait_page(10)
    assert [i.get_attribute("alt") for i in viewer.in_page("img")] == [docs.PICTURE_ALT]
    assert picture_loaded(viewer) == 32


# Fragments a page's data might hold if the command's sanitiser let them through: the viewer
# must draw none of what they run or fetch. Each with what it would leave if drawn.
HOSTILE = [
    ('<script>window.ran = 1</script>', "script"),
    ('<img src="x.png" onerror="window.ran = 1">', "[onerror]"),
    ('<a href=" jav&#x09;ascript:window.ran=1">a</a>', "a[href]"),
    ('<a href="data:text/html,<script>parent.ran=1</script>">d</a>', "a[href]"),
    ('<svg><a xlink:href="javascript:window.ran=1"><text>s</text></a><script>window.ran=1</script></svg>', "svg script, svg a[*|href]"),
    ('<iframe srcdoc="<script>parent.ran=1</script>"></iframe>', "iframe"),
    ('<form action="http://127.0.0.1:9/"><input name="q"><button>go</button></form>', "form, input, button"),
    ('<img src="http://127.0.0.1:9/away.png">', "img[src^=http]"),
    ('<img srcset="ok.png 1x, http://127.0.0.1:9/away.png 2x">', "img[srcset]"),
    ('<div style="background: url(http://127.0.0.1:9/away.png)">x</div>', "div[style]"),
    ('<style>@import url(http://127.0.0.1:9/away.css);</style>', ".folivex-page style"),
    ('<meta http-equiv="refresh" content="0;url=http://127.0.0.1:9/">', "meta"),
    ('<base href="http://127.0.0.1:9/">', "base"),
    ('<object data="http://127.0.0.1:9/x"></object><embed src="x.swf">', "object, embed"),
    ('<details open ontoggle="window.ran = 1">t</details>', "[ontoggle]"),
]


def rewrite_page_script(folder, number, change):
    """Changes the data of page number in its page script (folivexBrowsePage({...});)."""
    with open(os.path.join(folder, PREFIX + "browse.js"), encoding="utf-8") as f:
        index = json.loads(re.fullmatch(r"(?s)window\.folivexBrowse = (.*);\s*", f.read()).group(1))
    name = next(p["script"] for p in index["pages"] if p["number"] == number)
    path = os.path.join(folder, name)
    with open(path, encoding="utf-8") as f:
        page = json.loads(re.fullmatch(r"(?s)folivexBrowsePage\((.*)\);\s*", f.read()).group(1))
    change(page)
    with open(path, "w", encoding="utf-8") as f:
        f.write("folivexBrowsePage(%s);\n" % json.dumps(page).replace("</", "<\\/"))


def test_viewer_sanitises_page_data_again(browser, converted, tmp_path):
    folder = copy_folder(converted[0], str(tmp_path / "hostile"))
    body = "".join("<p>fragment %d</p>%s" % (i, html) for i, (html, _) in enumerate(HOSTILE))
    rewrite_page_script(folder, 2, lambda page: page.update(body=body + "<p>kept text</p>"))
    view = Viewer(browser)
    requests_made(browser)
    view.open(file_url(os.path.join(folder, PREFIX + "index.html")) + "#page=2")
    view.wait_page(2)
    for a in view.in_page("a"):
        view.js("arguments[0].dispatchEvent(new MouseEvent('click', {bubbles: true, composed: true}))", a)
    view.js("return new Promise(r => setTimeout(r, 500))")
    assert "kept text" in view.page_text()
    left = {selector: len(view.in_page(selector)) for _, selector in HOSTILE}
    assert left == {selector: 0 for _, selector in HOSTILE}
    assert view.js("return window.ran === undefined")
    assert view.shown() == 2
    away = [u for u in requests_made(browser) if not u.startswith(file_url(folder) + "/")]
    assert away == []


def test_no_request_leaves_the_folder(viewer, converted):
    """The index page opened, every page drawn, a search answered: all from the folder."""
    viewer.driver.find_element("css selector", "#page-list a").click()
    for number in range(2, 11):
        press(viewer, Keys.ARROW_RIGHT)
        viewer.wait_page(number)
    viewer.search("brulee")
    urls = requests_made(viewer.driver)
    folder = file_url(converted[0]) + "/"
    assert [u for u in urls if not u.startswith(folder)] == []
    # The log does hold the viewer's own loads: the page scripts and the search data.
    for name in ("index.html", "browse.js", "search.js"):
        assert folder + PREFIX + name in urls
    assert {u for u in urls if re.search(r"/%s\d+\.js$" % PREFIX, u)} == {
        folder + "%s%06d.js" % (PREFIX, n) for n in range(1, 11)}


def test_served_over_http_works_the_same(browser, converted, tmp_path):
    folder = copy_folder(converted[0], str(tmp_path / "served"))
    server = Served(folder)
    try:
        view = Viewer(browser)
        requests_made(browser)
        view.open(server.url + PREFIX + "index.html")
        assert view.shown() == 1
        outline_link(view, docs.HEADING_ON_6).click()
        view.wait_page(6)
        assert view.in_view(heading_element(view, docs.HEADING_ON_6))
        press(view, Keys.ARROW_RIGHT)
        view.wait_page(7)
        assert [r["href"] for r in view.search("FACON DE NOEL")][0].startswith("#page=7&")
        view.driver.back()
        view.wait_page(6)
        view.open(server.url + PREFIX + "index.html#page=1")
        [a for a in view.in_page("a[href]") if a.text == "See the results"][0].click()
        view.wait_page(8)
        view.open(server.url + PREFIX + "index.html#page=10")
        view.wait_page(10)
        assert picture_loaded(view) == 32
        assert [u for u in requests_made(browser) if not u.startswith(server.url)] == []
    finally:
        server.close()


LABELS = [
    # (page, the page box, the printed number beside it)
    (2, "page 2 of 10", "printed ii"),
    (5, "page 5 of 10", "printed 1"),
    (9, "page 9 of 10", "printed A"),
]


@pytest.mark.parametrize("number,box,printed", LABELS)
def test_page_box_shows_the_printed_number(browser, labelled, number, box, printed):
    view = Viewer(browser)
    view.open(file_url(labelled[1]) + "#page=%d" % number)
    view.wait_page(number)
    assert (view.text_of("page-box"), view.text_of("printed")) == (box, printed)
    listed = view.js("return document.querySelector('#page-list [aria-current=page]').textContent")
    assert listed == "page %d (%s)" % (number, printed.split()[-1])


def test_lost_page_is_listed_with_its_reason(browser, converted, tmp_path):
    folder = copy_folder(converted[0], str(tmp_path / "lost"))
    path = os.path.join(folder, PREFIX + "browse.js")
    with open(path, encoding="utf-8") as f:
        index = json.loads(re.fullmatch(r"(?s)window\.folivexBrowse = (.*);\s*", f.read()).group(1))
    lost = index["pages"][4]
    lost.update(html=None, script=None, lost="the office could not take its content")
    with open(path, "w", encoding="utf-8") as f:
        f.write("window.folivexBrowse = %s;\n" % json.dumps(index))
    view = Viewer(browser)
    view.open(file_url(os.path.join(folder, PREFIX + "index.html")) + "#page=4")
    entry = view.js("return document.querySelectorAll('#page-list li')[4].textContent")
    assert entry == "page 5 missing: the office could not take its content"
    press(view, Keys.ARROW_RIGHT)
    view.wait_page(5)
    assert "the office could not take its content" in view.text_of("notice")
    assert view.in_page("p") == [] and view.text_of("page-box") == "page 5 of 10"
    press(view, Keys.ARROW_RIGHT)
    view.wait_page(6)
    assert view.text_of("notice") == ""


def test_firefox_shows_page_one(converted, tmp_path):
    """Firefox, headless, takes a screenshot of the index page: page 1 drawn, no notice."""
    shot, profile = str(tmp_path / "firefox.png"), str(tmp_path / "profile")
    os.mkdir(profile)
    subprocess.run(["firefox-esr", "--headless", "--no-remote", "--profile", profile,
                    "--window-size=1200,900", "--screenshot", shot, file_url(converted[1])],
                   capture_output=True, timeout=120, check=True)

    def measure(*args):
        out = subprocess.run(["convert", shot] + list(args) + ["info:"], capture_output=True,
                             text=True, check=True).stdout
        return float(out)

    # The white page area right of the outline: its first lines hold page 1's text.
    assert measure("-crop", "700x120+400+80", "+repage", "-colorspace", "gray",
                   "-format", "%[fx:standard_deviation]") > 0.05
    # The notice (page not shown, data missing) has a colour of its own: none of it.
    assert measure("-fill", "black", "+opaque", "#fff4d6", "-format", "%[fx:maxima.r]") == 0
