#!/usr/bin/python3
"""Checks a built documentation site: its links, that it reads offline, and that its reference
covers the code.

    check_site.py HTML_DIR SOURCE_DIR

* every internal link (href, src) of every page names a file of the site, and its #anchor an
  id of that file;
* nothing the pages need to be read is fetched from the network: no src, stylesheet or CSS
  url() or @import of an http(s) address (plain <a> links to other sites are allowed), and
  every file a stylesheet's url() names is in the site;
* the reference holds every field of the parameter table (reference/parameters.html, the
  target std-field-NAME), every program of TEMBRIX2_DOCS_BIN (reference/programs.html,
  program-NAME) and every public name of the package (reference/python.html, tembrix2.NAME).

Prints each problem; exit status 1 when there is one.
"""

import html.parser
import json
import os
import pathlib
import re
import subprocess
import sys
import urllib.parse

REMOTE = re.compile(r"^(?:https?:)?//", re.I)
CSS_URL = re.compile(r"""url\(\s*['"]?([^'")]+)""")
CSS_REMOTE = re.compile(r"""(?:url\(\s*['"]?|@import\s+['"])(?:https?:)?//""", re.I)


class Page(html.parser.HTMLParser):
    """The ids of a page, its links (tag, attribute, value) and its inline styles."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids, self.links = set(), []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        for key in ("id", "name"):
            if attrs.get(key) and (key == "id" or tag == "a"):
                self.ids.add(attrs[key])
        for key in ("href", "src"):
            if attrs.get(key) is not None:
                self.links.append((tag, key, attrs[key], attrs.get("rel", "")))


def parse(path):
    page = Page()
    page.feed(path.read_text(encoding="utf-8"))
    return page


def check_links(root):
    """Problems of the links of every page, and the pages by path."""
    pages = {p: parse(p) for p in sorted(root.rglob("*.html"))}
    problems = []
    for path, page in pages.items():
        where = path.relative_to(root)
        for tag, key, value, rel in page.links:
            if REMOTE.match(value):
                if tag != "a":  # an image, a script or a stylesheet would be fetched to read the page
                    problems.append("%s: <%s %s=%s> is fetched from the network" % (where, tag, key, value))
                continue
            if value.startswith(("mailto:", "data:", "javascript:")):
                continue
            parts = urllib.parse.urlsplit(value)
            target = (path.parent / urllib.parse.unquote(parts.path)).resolve() if parts.path else path
            if target.is_dir():
                target = target / "index.html"
            if not target.exists():
                problems.append("%s: %s=%s names no file of the site" % (where, key, value))
                continue
            if parts.fragment and target.suffix == ".html":
                ids = pages[target].ids if target in pages else parse(target).ids
                if urllib.parse.unquote(parts.fragment) not in ids:
                    problems.append("%s: %s=%s: no anchor #%s in %s"
                                    % (where, key, value, parts.fragment, target.relative_to(root)))
    for css in sorted(root.rglob("*.css")):
        text = css.read_text(encoding="utf-8", errors="replace")
        if CSS_REMOTE.search(text):
            problems.append("%s: loads a resource from the network" % css.relative_to(root))
        for url in set(CSS_URL.findall(text)):
            if REMOTE.match(url) or url.startswith("data:"):
                continue
            if not (css.parent / urllib.parse.urlsplit(url).path).exists():
                problems.append("%s: url(%s) names no file of the site" % (css.relative_to(root), url))
    return problems, pages


def check_reference(root, pages, source):
    """Problems of coverage: a field, a program or a public name missing from the reference."""
    problems = []

    def ids_of(page):
        path = (root / page).resolve()
        return pages[path].ids if path in pages else set()

    example = os.path.join(source, "examples", "Tembrix2.dat")
    report = json.loads(subprocess.run(["tembrix2-params", "show", "--json", example],
                                       capture_output=True, text=True).stdout)
    fields = ids_of("reference/parameters.html")
    for f in report["fields"]:
        if "std-field-" + f["name"] not in fields:
            problems.append("reference/parameters.html: no field %s" % f["name"])
    programs = ids_of("reference/programs.html")
    for name in os.listdir(os.environ["TEMBRIX2_DOCS_BIN"]):
        if "program-" + name not in programs:
            problems.append("reference/programs.html: no program %s" % name)
    import tembrix2
    names = ids_of("reference/python.html")
    for name in tembrix2.__all__:
        if "tembrix2." + name not in names:
            problems.append("reference/python.html: no tembrix2.%s" % name)
    return problems


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 1
    root = pathlib.Path(argv[1]).resolve()
    problems, pages = check_links(root)
    problems += check_reference(root, pages, argv[2])
    for p in problems:
        print("check_site.py: " + p, file=sys.stderr)
    print("check_site.py: %d pages, %d problems" % (len(pages), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
