"""Anki's {{furigana:Field}} filter, written from rslib/src/template_filters.rs
(furigana_filter): "&nbsp;" becomes a space, then every match of
` ?([^ >]+?)\\[(.+?)\\]` becomes <ruby><rb>BASE</rb><rt>READING</rt></ruby>,
the space before BASE dropped, leftmost match first and the search going on
after each match; a reading that starts with "sound:" is left as it is.
Python's re takes the same leftmost, first-alternative matches here as
Rust's regex crate."""

import html
import re

FURIGANA = re.compile(r" ?([^ >]+?)\[(.+?)\]")


def furigana(text):
    def ruby(m):
        if m.group(2).startswith("sound:"):
            return m.group(0)
        return "<ruby><rb>%s</rb><rt>%s</rt></ruby>" % (m.group(1), m.group(2))
    return FURIGANA.sub(ruby, text.replace("&nbsp;", " "))


def rubies(rendered):
    """The (base, reading) pairs of the filter's output."""
    return re.findall(r"<ruby><rb>(.*?)</rb><rt>(.*?)</rt></ruby>", rendered)


def shown_text(rendered):
    """The text a reader sees on the line, the readings above it left out."""
    return html.unescape(re.sub(r"<[^>]*>", "", re.sub(r"<rt>.*?</rt>", "", rendered)))


def read_text(rendered):
    """The text with each ruby's base replaced by its reading."""
    return html.unescape(re.sub(r"<[^>]*>", "", re.sub(r"<rb>.*?</rb>", "", rendered)))
