"""Progress bars that work wherever the package runs: a Jupyter kernel (an interactive notebook,
or one executed headless by nbclient or nbconvert), a terminal, or a log file.

In a kernel the bar is an HTML ``<progress>`` element with a plain-text twin, shown once and then
replaced in place through the display's id: plain display messages that every front end
renders, records in the saved notebook, and never needs a widget (a widget bar needs a live
browser; a kernel run headless has none, and nbclient fails on the comm messages of older
ipywidgets). On a terminal the bar is tqdm's text bar; when the output is a file or a pipe there is
no bar.
"""

import sys
import time

# Seconds between two redraws of a notebook bar: every redraw is a message to the front end
# and a record in the saved notebook, and a person reads no faster.
REDRAW_SECONDS = 0.2

# Characters of the text bar of a notebook front end that shows only text.
TEXT_WIDTH = 30


def in_kernel():
    """True when this Python is a Jupyter kernel (whatever its front end).

    Returns
    -------
    bool
        True when IPython is loaded and its shell has a kernel; IPython is never imported here.
    """
    ipython = sys.modules.get("IPython")
    shell = ipython.get_ipython() if ipython is not None else None
    return getattr(shell, "kernel", None) is not None


class NotebookBar:
    """A bar of ``total`` steps shown in a Jupyter kernel's output, redrawn in place.

    Parameters
    ----------
    total : int
        The number of steps of the whole work.
    unit : str
        The name of one step, as the bar shows it ("case").

    Attributes
    ----------
    n : int
        The steps done so far.
    """

    def __init__(self, total, unit):
        from IPython.display import display
        self.total, self.unit, self.n = int(total), unit, 0
        self._started = time.monotonic()
        self._drawn = self._started
        self._closed = False
        self._handle = display(self._bundle(False), raw=True, display_id=True)

    def update(self, steps):
        """Adds ``steps`` done steps; redraws at most every ``REDRAW_SECONDS``, and at the end."""
        self.n += int(steps)
        now = time.monotonic()
        if now - self._drawn >= REDRAW_SECONDS or self.n >= self.total:
            self._drawn = now
            self._handle.update(self._bundle(False), raw=True)

    def close(self):
        """Draws the bar one last time: done, or stopped after the steps done."""
        if not self._closed:
            self._closed = True
            self._handle.update(self._bundle(True), raw=True)

    def _bundle(self, closed):
        """The display data of the bar now: text/plain and text/html."""
        share = self.n / self.total if self.total > 0 else 1.0
        seconds = time.monotonic() - self._started
        words = "%d/%d %ss, %.1f s" % (self.n, self.total, self.unit, seconds)
        if closed and self.n < self.total:
            words += ", stopped"
        elif seconds > 0 and self.n > 0:
            words += ", %.0f %ss/s" % (self.n / seconds, self.unit)
        filled = int(share * TEXT_WIDTH)
        text = "[%s%s] %3.0f%% %s" % ("#" * filled, "." * (TEXT_WIDTH - filled), 100 * share, words)
        html = ('<div class="tembrix2-progress"><progress value="%d" max="%d" style="width:20em"></progress>'
                ' <span>%3.0f%% %s</span></div>' % (self.n, max(self.total, 1), 100 * share, words))
        return {"text/plain": text, "text/html": html}


def progress_bar(total, progress, unit):
    """The bar of a work of ``total`` steps, or None when none is to be shown.

    Parameters
    ----------
    total : int
        The number of steps.
    progress : bool
        False: no bar.
    unit : str
        The name of one step.

    Returns
    -------
    NotebookBar, tqdm.tqdm or None
        In a Jupyter kernel a ``NotebookBar``; elsewhere tqdm's text bar, which shows only when
        the error stream is a terminal; None when ``progress`` is false or, outside a kernel,
        tqdm is not installed. Each has ``update(steps)`` and ``close()``.
    """
    if not progress:
        return None
    if in_kernel():
        return NotebookBar(total, unit)
    try:
        from tqdm.std import tqdm
    except ImportError:
        return None
    # disable=None: the bar shows on a terminal and stays silent when the output is a file.
    return tqdm(total=total, unit=unit, disable=None)
