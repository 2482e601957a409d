"""The feasibility figure: the outcome of each case over the sweep's axes, ok cases
shaded by their smallest ring body mass, a cross on every case with a set-up warning. matplotlib is imported only here, when a
figure is drawn."""

import math
import os

from .common import STATUSES

# Each outcome its own lightness, so that they part in grey too (grey level in brackets):
# pending white (1.0), ok light greens (0.79 to 0.95, by the smallest body mass), refused
# (0.68), negative-mass (0.54), read-error (0.41), negative-total-mass (0.24), fault (0.12),
# failed black (0).
COLOURS = {"ok": "#c7e9c0", "negative-mass": "#ec6446", "negative-total-mass": "#8c1c13",
           "read-error": "#7a52b3", "refused": "#eea236", "fault": "#2b1d0e",
           "failed": "#000000", "pending": "#ffffff"}
# The part of the Greens colour map that shades ok cases: light, above every other outcome.
OK_SHADES = (0.1, 0.4)
# Area of the cross on a case with a set-up warning (points^2): seen on a cell, small enough
# to leave its colour readable.
WARNING_MARK = 14


def draw_feasibility(axes, rows, path):
    """Draws the outcome of every case, one panel per combination of the axes beyond the
    two with the most values, into the PNG file path (written complete or not at all).

    Parameters
    ----------
    axes : list of str
        The names of the sweep's axes, in the order written.
    rows : list of dict
        One per case, as :func:`tembrix2.sweep.summary.summary_rows` makes them.
    path : str
        The PNG file.
    """
    import matplotlib
    matplotlib.use("Agg")
    from matplotlib.figure import Figure
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.lines import Line2D
    from matplotlib.patches import Patch
    from matplotlib import cm, colors

    def distinct(axis):
        return sorted(set(r[axis] for r in rows), key=lambda v: (isinstance(v, str), v))

    order = sorted(axes, key=lambda a: -len(distinct(a)))
    x_axis = order[0]
    y_axis = order[1] if len(order) > 1 else None
    others = order[2:]
    xs = distinct(x_axis)
    ys = distinct(y_axis) if y_axis else [None]
    panels = sorted(set(tuple(r[a] for a in others) for r in rows),
                    key=lambda t: tuple((isinstance(v, str), v) for v in t))
    most_panels = 24  # beyond this the panels grow too small to read
    shown = panels[:most_panels]
    ncol = min(math.ceil(math.sqrt(len(shown))), 4)  # near a square of panels
    nrow = math.ceil(len(shown) / ncol)
    masses = [r["_smallest_body_mass"] for r in rows
              if r["status"] == "ok" and r["_smallest_body_mass"] and r["_smallest_body_mass"] > 0]
    shade = None
    if masses:
        lo, hi = min(masses), max(masses)
        shade = colors.LogNorm(lo, hi if hi > lo else lo * 10)
    greens = matplotlib.colormaps["Greens"]

    def colour(r):
        m = r["_smallest_body_mass"]
        if r["status"] == "ok" and shade is not None and m and m > 0:
            return greens(OK_SHADES[0] + (OK_SHADES[1] - OK_SHADES[0]) * float(shade(m)))
        return colors.to_rgba(COLOURS.get(r["status"], "#ffffff"))

    panel_w = max(3.0, min(7.0, 0.35 * len(xs) + 1.5))
    panel_h = max(1.6 if y_axis is None else 3.0, min(6.0, 0.3 * len(ys) + 1.5))
    side = 2.8  # inches right of the panels for the legend and the shade bar
    width, height = ncol * panel_w + side + 0.8, nrow * panel_h + 1.0
    fig = Figure(figsize=(width, height), dpi=100)
    FigureCanvasAgg(fig)
    grid = fig.add_gridspec(nrow, ncol, left=0.8 / width, right=1 - side / width,
                            bottom=0.75 / height, top=1 - 0.55 / height,
                            wspace=0.3, hspace=0.6 if nrow > 1 else 0.2)
    for i, key in enumerate(shown):
        ax = fig.add_subplot(grid[i // ncol, i % ncol])
        image = [[(1, 1, 1, 1)] * len(xs) for _ in ys]
        warned = []
        for r in rows:
            if tuple(r[a] for a in others) != key:
                continue
            cell = (xs.index(r[x_axis]), ys.index(r[y_axis]) if y_axis else 0)
            image[cell[1]][cell[0]] = colour(r)
            if r.get("warnings"):
                warned.append(cell)
        ax.imshow(image, origin="lower", aspect="auto", interpolation="nearest")
        if warned:
            ax.scatter([c[0] for c in warned], [c[1] for c in warned], marker="x", s=WARNING_MARK, linewidths=0.8,
                       color="black")
        ax.set_xticks(*ticks(xs))
        ax.set_xlabel(x_axis)
        if y_axis:
            ax.set_yticks(*ticks(ys))
            ax.set_ylabel(y_axis)
        else:
            ax.set_yticks([])
        ax.tick_params(axis="x", labelrotation=45 if len(xs) > 6 else 0)
        if others:
            ax.set_title(", ".join("%s = %s" % (a, short(v)) for a, v in zip(others, key)),
                         fontsize=9)
    present = [s for s in STATUSES if any(r["status"] == s for r in rows)]
    handles = [Patch(facecolor=greens(sum(OK_SHADES) / 2) if s == "ok" else COLOURS[s], edgecolor="black",
                     label=s) for s in present]
    if any(r.get("warnings") for r in rows):
        handles.append(Line2D([], [], marker="x", linestyle="", color="black", label="set-up warning"))
    right = 1 - (side - 0.3) / width
    fig.legend(handles=handles, loc="upper left", bbox_to_anchor=(right, 1 - 0.55 / height),
               title="outcome", frameon=False)
    if shade is not None:
        bar_height = max(0.8, min(2.6, height - 2.6)) / height
        bar_ax = fig.add_axes([right + 0.15 / width, 0.75 / height, 0.22 / width, bar_height])
        mapper = cm.ScalarMappable(norm=shade, cmap=colors.LinearSegmentedColormap.from_list(
            "ok", [greens(OK_SHADES[0]), greens(OK_SHADES[1])]))
        bar = fig.colorbar(mapper, cax=bar_ax)
        bar.set_label("ok: smallest ring body mass [kg]")
    title = "%d cases: outcome by %s%s" % (len(rows), x_axis, " and " + y_axis if y_axis else "")
    if len(panels) > len(shown):
        title += " (first %d of %d panels)" % (len(shown), len(panels))
    fig.suptitle(title, x=(0.8 + (width - side - 0.8) / 2) / width, y=1 - 0.12 / height,
                 va="top")
    tmp = path + ".tmp-%d.png" % os.getpid()
    try:
        fig.savefig(tmp)
        os.replace(tmp, path)
    except OSError as e:  # named by the file asked for, not the temporary one
        raise OSError(e.errno, e.strerror, path) from None
    finally:
        if os.path.exists(tmp):
            os.unlink(tmp)


def short(v):
    """A value as a tick label: reals in 4 significant digits.

    Parameters
    ----------
    v : int, float or str
        The value.

    Returns
    -------
    str
    """
    return "%.4g" % v if isinstance(v, float) else str(v)


def ticks(values):
    """Tick positions and labels, at most about 12 of them.

    Parameters
    ----------
    values : list
        The values of an axis.

    Returns
    -------
    tuple
        (positions, labels): the indices of the values ticked and their labels.
    """
    step = max(1, math.ceil(len(values) / 12))
    positions = list(range(0, len(values), step))
    return positions, [short(values[i]) for i in positions]
