#!/usr/bin/env python3
"""Checks that every relative link in README.md, CONTRIBUTING.md and docs/
names a file that exists and, where it names a heading (#anchor), a heading
that the page has, with the anchor formed as GitHub forms it.

    check_doc_links.py REPOSITORY_ROOT
"""
import pathlib
import re
import sys

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
CODE_BLOCK = re.compile(r"^```.*?^```", re.S | re.M)


def anchor(heading):
    """GitHub's anchor of a heading: lower case, punctuation other than
    hyphens and underscores dropped, blanks made hyphens."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors(page):
    text = CODE_BLOCK.sub("", page.read_text(encoding="utf-8"))
    return {anchor(line.lstrip("#")) for line in text.splitlines() if line.startswith("#")}


def broken_links(page):
    text = CODE_BLOCK.sub("", page.read_text(encoding="utf-8"))
    for target in LINK.findall(text):
        if re.match(r"[a-z]+:", target):
            continue  # an address, not a file of the repository
        path, _, fragment = target.partition("#")
        linked = (page.parent / path).resolve() if path else page
        if not linked.exists():
            yield "%s: %s names no file" % (page, target)
        elif fragment and linked.suffix == ".md" and fragment not in anchors(linked):
            yield "%s: %s names no heading of %s" % (page, target, linked.name)


def main():
    root = pathlib.Path(sys.argv[1])
    pages = [root / "README.md", root / "CONTRIBUTING.md"] + sorted((root / "docs").glob("*.md"))
    problems = [problem for page in pages for problem in broken_links(page)]
    print("\n".join(problems) or "%d pages, every relative link resolves" % len(pages))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
