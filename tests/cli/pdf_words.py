"""The words of a PDF's pages as pdftotext -bbox reads them, and the lines
they make, for the print tests."""
import html.parser


class Words(html.parser.HTMLParser):
    """The words of pdftotext -bbox output, page by page: (text, yMin, yMax)."""

    def __init__(self):
        super().__init__()
        self.pages, self.word = [], None

    def handle_starttag(self, tag, attrs):
        if tag == "page":
            self.pages.append([])
        elif tag == "word":
            a = dict(attrs)
            self.word = [float(a["ymin"]), float(a["ymax"]), ""]

    def handle_data(self, data):
        if self.word is not None:
            self.word[2] += data

    def handle_endtag(self, tag):
        if tag == "word" and self.word is not None:
            self.pages[-1].append((self.word[2], self.word[0], self.word[1]))
            self.word = None


def page_words(bbox_text):
    """The pages of pdftotext -bbox output, each a list of (text, yMin, yMax)."""
    parser = Words()
    parser.feed(bbox_text)
    return parser.pages


def lines(words, overlapping=False):
    """Words joined into lines, top to bottom: (text, yMin, yMax). Words join
    a line by its top edge, or with overlapping wherever they share its height
    (a check mark's glyph box sits a little above its row's text)."""
    out = []
    for text, y0, y1 in sorted(words, key=lambda w: w[1]):
        joins = out and (y0 < out[-1][2] - 1 if overlapping else abs(out[-1][1] - y0) < 1)
        if joins:
            out[-1] = (out[-1][0] + " " + text, out[-1][1], max(out[-1][2], y1))
        else:
            out.append((text, y0, y1))
    return out
