"""Draws one figure of a finished tembrix2 run.

    tembrix2-plot RUN_DIR [-o FIGURE.png] [--state NAME]
    python3 -m tembrix2.plot RUN_DIR [-o FIGURE.png] [--state NAME]

Four panels: the bodies face-on (x-y, viewed along z) and edge-on (y-z, viewed along
x, the axis the ring plane is tilted about), coloured by ring; the body mass of every
ring against its radius, from the ring table; and the convergence history of the
refinement, from the history files 1i, 2i, ... A run that ended in a negative body mass
wrote its ring table but no initial state: its figure shows the ring table and the
history, and says why the bodies are missing. matplotlib is imported only to draw.

Exit status: 0 when the figure was written; 1 when it could not be written;
2 on bad input (a missing or malformed run file, a bad command line), with one
message on standard error that names the file and the fault.
"""

import argparse
import os
import sys
import tempfile

import numpy as np

from ._files import read_rings, read_state
from ._errors import Error
from .runfiles import RING_TABLE, RunFileError, read_history, state_file_name

AU = 1.495978707e11  # metres in one astronomical unit (IAU 2012, exact)

# 12 x 10 inches at 100 dots per inch: a 1200 x 1000 pixel figure, whatever the run.
FIGURE_INCHES = (12.0, 10.0)
FIGURE_DPI = 100
EDGE_PANEL_MIN = 0.35  # height over width: room for the ticks and title of a flat ring set

# The views of the bodies: (horizontal axis, vertical axis, title). The ring plane is tilted
# about the x axis, so it stands edge-on when viewed along x.
FACE_ON = (0, 1, "face-on: x-y, viewed along z")
EDGE_ON = (1, 2, "edge-on: y-z, viewed along x (the tilt axis)")


PROGRAM = "tembrix2-plot"  # the name in messages, whether run as the command or with python3 -m


class InputError(Exception):
    """A run file that cannot be used; the text names the file and the fault."""


class Run:
    """Everything the figure shows of one run directory.

    state is None for a run that ended in a negative body mass: it wrote its ring table, with
    that mass in it, and no initial state. Then nbc is None and negative lists the rings whose
    body mass is negative.

    Parameters
    ----------
    run_dir : str
        The run's folder.
    state_name : str or None
        The initial-state file's name; None takes the one its parameter file gives.

    Raises
    ------
    InputError
        A file that cannot be used, named with the fault.
    """

    def __init__(self, run_dir, state_name=None):
        if not os.path.isdir(run_dir):
            raise InputError("%s: is not a directory" % run_dir)
        self.run_dir = run_dir
        ring_path = os.path.join(run_dir, RING_TABLE)
        try:
            self.state_name = state_name if state_name is not None else state_file_name(run_dir)
        except RunFileError as e:
            raise InputError("%s; give it with --state NAME" % e) from None
        except (ValueError, Error) as e:
            raise InputError(str(e)) from None
        try:
            rings = read_rings(ring_path)
            self.ring_radius, self.ring_mass = rings.radius, rings.body_mass
            self.ncirc = len(rings)
            self.negative = [int(k) + 1 for k in np.flatnonzero(self.ring_mass < 0.0)]
            state_path = os.path.join(run_dir, self.state_name)
            if self.negative and not os.path.lexists(state_path):
                self.state = None
            else:
                self.state = read_state(state_path)
            history = read_history(run_dir)
        except (ValueError, Error) as e:  # the readers' errors name the file, the line and what was found
            raise InputError(str(e)) from None
        self.iterations, self.changes, self.history_files = history.iterations, history.changes, history.files
        self.nbc = None
        if self.state is not None:
            self._match_state(ring_path)

    def _match_state(self, ring_path):
        """Checks the state against the ring table: usable units, and rings that share its
        bodies evenly."""
        if not (self.state.mtot > 0 and self.state.lunit > 0):
            raise InputError("%s: the trailer's mass unit (%r kg) and length unit (%r m) must be "
                             "positive" % (self.state_name, self.state.mtot, self.state.lunit))
        if (self.state.nbtot - 1) % self.ncirc != 0 or self.state.nbtot == 1:
            raise InputError("%s lists %d circles, which do not share the %d bodies of %s: the "
                             "two files come from different runs"
                             % (ring_path, self.ncirc, self.state.nbtot - 1, self.state_name))
        self.nbc = (self.state.nbtot - 1) // self.ncirc

    def ring_of_body(self):
        """Ring number of every body.

        Returns
        -------
        numpy.ndarray
            Of int, one per body; 0 for the central body.
        """
        ring = np.zeros(self.state.nbtot, dtype=int)
        ring[1:] = np.arange(self.state.nbtot - 1) // self.nbc + 1
        return ring

    def tilt(self):
        """Angle between the ring plane's normal and the z axis.

        Returns
        -------
        float or None
            Radians; None without rotation.
        """
        angm = self.state.angular_momentum
        size = float(np.sqrt(np.dot(angm, angm)))
        if size == 0.0:
            return None
        return float(np.arccos(np.clip(angm[2] / size, -1.0, 1.0)))


def draw_bodies(ax, run, view, title, colors, norm):
    """Scatter of the bodies in the plane of `view`, in AU, central body marked.


    Parameters
    ----------
    ax : matplotlib.axes.Axes
        The panel to draw in.
    run : Run
        The run.
    view : tuple of int
        FACE_ON or EDGE_ON: the axes across and up, and the one left out.
    title : str
        The panel's title.
    colors : matplotlib.colors.Colormap
        The colours of the rings.
    norm : matplotlib.colors.Normalize
        The ring numbers' scale onto the colours.

    Returns
    -------
    matplotlib.collections.PathCollection
        The bodies' scatter, for the colour bar.
    """
    across, up, _ = view
    pos = run.state.pos * (run.state.lunit / AU)
    size = float(np.clip(8000.0 / run.state.nbtot, 1.0, 30.0))  # points^2: one pixel at the least
    ring = run.ring_of_body()
    order = np.argsort(-ring[1:], kind="stable") + 1  # outer rings first, inner ones on top
    art = ax.scatter(pos[order, across], pos[order, up], c=ring[order], cmap=colors, norm=norm,
                     s=size, linewidths=0, rasterized=run.state.nbtot > 20000)
    ax.plot(pos[0, across], pos[0, up], marker="*", color="black", markersize=11, linestyle="none",
            label="central body" if run.state.mass[0] != 0.0 else "central body (mass 0)")
    ax.set_aspect("equal", adjustable="datalim")
    ax.ticklabel_format(style="sci", scilimits=(-3, 4))  # ticks of a wide model stay short
    ax.set_xlabel("%s [AU]" % "xyz"[across])
    ax.set_ylabel("%s [AU]" % "xyz"[up])
    ax.set_title(title)
    ax.grid(True, linewidth=0.4, alpha=0.4)
    return art


def draw_no_bodies(ax, run, title):
    """In place of the bodies of a run that wrote no initial state: why it wrote none.


    Parameters
    ----------
    ax : matplotlib.axes.Axes
        The panel to draw in.
    run : Run
        The run.
    title : str
        The panel's title.
    """
    rings = ", ".join(map(str, run.negative))
    ax.text(0.5, 0.5, "no initial state: %s was not written\nthe body mass of ring%s %s is negative"
            % (run.state_name, "" if len(run.negative) == 1 else "s", rings),
            transform=ax.transAxes, ha="center", va="center", color="0.3")
    ax.set_xticks([])
    ax.set_yticks([])
    ax.set_title(title)


def draw_masses(ax, run, colors, norm):
    """Body mass of every ring against its radius (SI units), with the central body's mass, or the
    zero line when there is no state to take it from.


    Parameters
    ----------
    ax : matplotlib.axes.Axes
        The panel to draw in.
    run : Run
        The run.
    colors : matplotlib.colors.Colormap
        The colours of the rings.
    norm : matplotlib.colors.Normalize
        The ring numbers' scale onto the colours.
    """
    rings = np.arange(1, run.ncirc + 1)
    ax.plot(run.ring_radius, run.ring_mass, color="0.6", linewidth=1.0, zorder=1)
    many = run.ncirc > 60
    ax.scatter(run.ring_radius, run.ring_mass, c=rings, cmap=colors, norm=norm,
               s=float(np.clip(1500.0 / run.ncirc, 4.0, 28.0)), edgecolors="black",
               linewidths=0.0 if many else 0.4, zorder=2)
    positive = bool(np.all(run.ring_mass > 0.0))
    if run.state is None:
        ax.axhline(0.0, color="black", linewidth=0.8)
        central = 0.0
    else:
        central = run.state.mass[0] * run.state.mtot
    if run.state is not None and (central > 0.0 or not positive):
        ax.axhline(central, color="black", linestyle="--", linewidth=1.0,
                   label="central body: %.4g kg" % central)
        ax.legend(loc="best", fontsize=9)
    if positive and central >= 0.0:
        ax.set_yscale("log")
    if run.ncirc > 1 and run.ring_radius.min() > 0 and run.ring_radius.max() > 100 * run.ring_radius.min():
        ax.set_xscale("log")
    else:
        top = ax.secondary_xaxis("top", functions=(lambda m: m / AU, lambda au: au * AU))
        top.set_xlabel("ring radius [AU]")
    ax.set_xlabel("ring radius [m]")
    ax.set_ylabel("body mass [kg]")
    ax.set_title("body mass of each ring (ring table)")
    ax.grid(True, which="both", linewidth=0.4, alpha=0.4)


def draw_history(ax, run):
    """Mean relative change of the refinement against the iteration, on a log scale.


    Parameters
    ----------
    ax : matplotlib.axes.Axes
        The panel to draw in.
    run : Run
        The run.
    """
    ax.set_title("convergence of the refinement")
    ax.set_xlabel("iteration")
    ax.set_ylabel("mean relative change |Δm / m| (dimensionless)")
    shown = run.changes > 0.0
    if not np.any(shown):
        if run.iterations.size == 0:
            text = "no history file: the refinement made no iteration"
        elif np.all(run.changes == 0.0):
            text = "the change was 0 in every recorded iteration:\nthe first solution was final"
        else:
            text = "no positive change to show on a log scale"
        ax.text(0.5, 0.5, text, transform=ax.transAxes, ha="center", va="center", color="0.3")
        ax.set_yscale("log")
        ax.set_ylim(1e-16, 1.0)
        return
    few = int(np.count_nonzero(shown)) <= 60
    ax.semilogy(run.iterations[shown], run.changes[shown], color="tab:blue", linewidth=1.2,
                marker="o" if few else None, markersize=6)
    if run.iterations.size <= 10:
        ax.set_xticks(run.iterations)
        ax.set_xlim(run.iterations[0] - 1, run.iterations[-1] + 1)
    ax.grid(True, which="both", linewidth=0.4, alpha=0.4)
    files = run.history_files
    ax.text(0.98, 0.96, "%d iteration%s in %d history file%s\nlast change: %.4g" % (
        run.iterations.size, "" if run.iterations.size == 1 else "s", files, "" if files == 1 else "s",
        run.changes[-1]), transform=ax.transAxes, ha="right", va="top", fontsize=9, color="0.3",
        linespacing=1.5)


def panel_heights(run):
    """Height ratio of the face-on and edge-on panels.

    Each as tall as its data (same scale on both axes), but the edge-on panel never flatter than
    EDGE_PANEL_MIN of its width, so that a nearly flat ring set keeps a readable panel.

    Parameters
    ----------
    run : Run
        The run, with a state.

    Returns
    -------
    list of float
        The face-on and the edge-on panel's height over its width.
    """
    pos = run.state.pos
    extent = [float(np.ptp(pos[:, c])) for c in range(3)]
    heights = []
    for across, up, _ in (FACE_ON, EDGE_ON):
        heights.append(max(extent[up] / (extent[across] or 1.0), EDGE_PANEL_MIN))
    return heights


def make_figure(run):
    """The four-panel figure of a run.

    The bodies in the left column, the ring masses and the convergence history in the right one.
    matplotlib is imported here, on the first figure.

    Parameters
    ----------
    run : Run
        The run.

    Returns
    -------
    matplotlib.figure.Figure
    """
    import matplotlib.colors
    import matplotlib.ticker
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure

    fig = Figure(figsize=FIGURE_INCHES, dpi=FIGURE_DPI, layout="constrained")
    FigureCanvasAgg(fig)  # the figure draws to a PNG alone: no display, no global backend
    left, right = fig.subfigures(1, 2, width_ratios=[1.1, 1.0])
    masses, history = right.subplots(2, 1)
    colors = matplotlib.colormaps["viridis"]
    norm = matplotlib.colors.Normalize(vmin=0.5, vmax=run.ncirc + 0.5)
    draw_masses(masses, run, colors, norm)
    draw_history(history, run)
    name = os.path.basename(os.path.abspath(run.run_dir))
    if run.state is None:
        face, edge = left.subplots(2, 1)
        draw_no_bodies(face, run, FACE_ON[2])
        draw_no_bodies(edge, run, EDGE_ON[2])
        fig.suptitle("tembrix2 run %s: %d ring%s, ended in a negative body mass (no %s)"
                     % (name, run.ncirc, "" if run.ncirc == 1 else "s", run.state_name))
        return fig
    face, edge = left.subplots(2, 1, height_ratios=panel_heights(run))
    art = draw_bodies(face, run, FACE_ON, FACE_ON[2], colors, norm)
    face.legend(loc="upper right", fontsize=9)
    tilt = run.tilt()
    edge_title = EDGE_ON[2] if tilt is None else \
        "%s\nring plane tilted %.3g rad (%.3g°)" % (EDGE_ON[2], tilt, np.degrees(tilt))
    draw_bodies(edge, run, EDGE_ON, edge_title, colors, norm)
    if run.ncirc > 1:
        bar = left.colorbar(art, ax=[face, edge], shrink=0.8, pad=0.02)
        bar.set_label("ring number")
        bar.locator = matplotlib.ticker.MaxNLocator(integer=True)
        bar.update_ticks()
    fig.suptitle("tembrix2 run %s: %d ring%s of %d bodies around a central body (%s, %d bodies)"
                 % (name, run.ncirc,
                    "" if run.ncirc == 1 else "s", run.nbc, run.state_name, run.state.nbtot))
    return fig


def write_png(fig, out):
    """Writes a figure as PNG; the file is complete or left as it was.

    Parameters
    ----------
    fig : matplotlib.figure.Figure
        The figure.
    out : str
        The PNG file's path.
    """
    directory = os.path.dirname(os.path.abspath(out))
    fd, temp = tempfile.mkstemp(prefix=".tembrix2-plot-", suffix=".png", dir=directory)
    try:
        with os.fdopen(fd, "wb") as f:
            fig.savefig(f, format="png", dpi=FIGURE_DPI)
        os.chmod(temp, 0o644)
        os.replace(temp, out)
    except BaseException:
        os.unlink(temp)
        raise


def main(argv=None):
    """The command tembrix2-plot: draws the figure of the run named by its arguments.

    Parameters
    ----------
    argv : list of str or None
        The arguments; None takes the command line's.

    Returns
    -------
    int
        The exit status.
    """
    parser = argparse.ArgumentParser(
        prog=PROGRAM,
        description="Draws the bodies, the ring masses and the convergence history of a "
                    "tembrix2 run as one four-panel PNG figure.")
    parser.add_argument("run_dir", metavar="RUN_DIR", help="the directory tembrix2 ran in")
    parser.add_argument("-o", dest="out", metavar="FIGURE.png",
                        help="the figure to write (default: RUN_DIR/run.png)")
    parser.add_argument("--state", metavar="NAME",
                        help="the initial-state file in RUN_DIR (default: the name on line 16 "
                             "of RUN_DIR/Tembrix2.dat)")
    args = parser.parse_args(argv)
    out = args.out if args.out is not None else os.path.join(args.run_dir, "run.png")
    name = PROGRAM
    try:
        run = Run(args.run_dir, args.state)
    except InputError as e:
        print("%s: %s" % (name, e), file=sys.stderr)
        return 2
    except MemoryError:
        print("%s: not enough memory to read the run in %s" % (name, args.run_dir), file=sys.stderr)
        return 2
    try:
        write_png(make_figure(run), out)
    except OSError as e:
        print("%s: cannot write %s (%s)" % (name, out, e.strerror or e), file=sys.stderr)
        return 1
    print("wrote %s" % out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
