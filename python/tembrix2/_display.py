"""How the package's results show in a notebook: ``_repr_html_`` of Solution, ScanTable, State
and Parameters, each a small table of the outcome, its cause in words and the key numbers with
their units. Attached to the classes by one decorator each, reading only public attributes."""

import html

import numpy as np

# One solar mass in kg (IAU 2015 nominal value), to show masses in both units.
SOLAR_MASS_KG = 1.98840987e30
# Rows of a scan shown before the table says how many more there are.
SCAN_ROWS_SHOWN = 10


def _table(title, rows):
    """An HTML table: a caption, then one row per (name, value) pair; values escaped."""
    cells = "".join("<tr><th style='text-align:left'>%s</th><td style='text-align:left'>%s</td></tr>"
                    % (html.escape(str(name)), html.escape(str(value))) for name, value in rows)
    return "<table><caption style='text-align:left'><b>%s</b></caption>%s</table>" % (html.escape(title), cells)


def _mass(kg):
    return "%.6g kg (%.6g solar masses)" % (kg, kg / SOLAR_MASS_KG)


def solution_html(self):
    """The outcome, its cause and the key numbers of a solve."""
    rows = [("outcome", self.outcome)]
    if self.outcome == "negative-mass":
        where = "the central body" if self.negative_ring == 0 else "circle %d" % self.negative_ring
        rows += [("cause", "body %d (%s) comes out with the negative mass %.6g of mtot: too few bodies per "
                           "circle or circles too close" % (self.negative_body, where, self.negative_omo)),
                 ("the run's message", self.detail)]
    elif self.detail:
        rows.append(("cause", self.detail))
    if self.equilibrium_done:
        rows += [("circles", len(self.body_mass)),
                 ("total mass mtot", _mass(self.mtot)),
                 ("central body m0", "%s, %.4g %% of mtot" % (_mass(self.m0), 100.0 * self.central_share)),
                 ("lightest body", "%.6g kg, on circle %d" % (self.min_body_mass, self.lightest_ring)),
                 ("refinement", "%d iterations, last change %.3g" % (self.iterations, self.last_change))]
    if self.total_request is not None:
        rows.append(("total by request", self.total_request.text))
    return _table("tembrix2.Solution", rows)


def scan_html(self):
    """The count of each outcome, then the first rows of the table."""
    statuses, counts = np.unique(np.asarray(self["outcome"], dtype=str), return_counts=True)
    head = _table("tembrix2.ScanTable: %d cases over %s" % (len(self), ", ".join(self.axes)),
                  [(s, c) for s, c in zip(statuses, counts)])
    names = list(self.axes) + ["outcome", "mtot", "detail", "warnings"]
    shown = min(len(self), SCAN_ROWS_SHOWN)
    body = "".join("<tr>%s</tr>" % "".join("<td>%s</td>" % html.escape(str(self[n][i])) for n in names)
                   for i in range(shown))
    more = "" if shown == len(self) else "<p>... %d more rows</p>" % (len(self) - shown)
    return head + "<table><tr>%s</tr>%s</table>%s" % (
        "".join("<th>%s</th>" % html.escape(n) for n in names), body, more)


def state_html(self):
    """The bodies, the total mass and the code units of a state."""
    return _table("tembrix2.State: %s" % self.path, [
        ("bodies", "%d (the central body and %d on the rings)" % (len(self), len(self) - 1)),
        ("total mass mtot", _mass(self.mtot)),
        ("code length unit", "%.6g m" % self.lunit),
        ("angular momentum", "%s (code units)" % np.array2string(np.asarray(self.angular_momentum), precision=6)),
    ])


def parameters_html(self):
    """Every field with its value and unit, then the count of findings by severity."""
    rows = [("%d %s" % (f.line, f.name), "%s %s  (%s)" % (f.value, "" if f.unit in ("", "1") else f.unit, f.meaning))
            for f in self.fields]
    counts = {s: sum(1 for f in self.findings if f.severity == s) for s in ("error", "warning", "note")}
    rows.append(("findings", ", ".join("%d %ss" % (n, s) for s, n in counts.items())))
    rows += [("%s, line %d" % (f.severity, f.line), f.message) for f in self.findings if f.severity != "note"]
    return _table("tembrix2.Parameters: %s" % self.path, rows)


def shows_as(function):
    """A class decorator giving the class ``_repr_html_ = function``."""
    def attach(cls):
        cls._repr_html_ = function
        return cls
    return attach
