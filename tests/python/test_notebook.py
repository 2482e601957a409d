"""The scan's progress bar where users run it: a notebook executed headless by nbclient through
a real IPython kernel with ipywidgets installed (a widget bar there kills the run), a terminal
(tqdm's text bar), and a file (no bar)."""

import fcntl
import json
import os
import pty
import struct
import subprocess
import sys
import termios

import nbclient
import nbformat
import pytest

# Cases of the scans below: more than two chunks of the scan (256 cases each), so the bar
# moves before it ends.
CASES = 600

SCAN = ("import math, tembrix2\n"
        "axes = {'tilt': [i / 1000 for i in range(%d)]}\n" % CASES)


# The kernel of the tests: this very Python (the build tree's package on its PYTHONPATH, or the
# installed copy in a venv), not whichever Python the system's "python3" kernel names.
KERNEL = "tembrix2-tests"


@pytest.fixture
def kernel(tmp_path, monkeypatch):
    """A Jupyter kernel named KERNEL that starts ipykernel in this process's Python, found first."""
    folder = tmp_path / "jupyter" / "kernels" / KERNEL
    folder.mkdir(parents=True)
    kernel_json = {"argv": [sys.executable, "-m", "ipykernel_launcher", "-f", "{connection_file}"],
                   "display_name": "the tests' Python", "language": "python"}
    (folder / "kernel.json").write_text(json.dumps(kernel_json))
    monkeypatch.setenv("JUPYTER_PATH", str(tmp_path / "jupyter"))
    return KERNEL


def execute(cells, kernel):
    """A notebook of these code cells executed by nbclient in a fresh kernel `kernel`; the
    executed notebook."""
    notebook = nbformat.v4.new_notebook()
    notebook.cells = [nbformat.v4.new_code_cell(source) for source in cells]
    nbclient.NotebookClient(notebook, kernel_name=kernel, timeout=300).execute()
    return notebook


def outputs_of(cell, kind):
    return [o for o in cell.outputs if o.output_type == kind]


def test_ipywidgets_is_installed():
    # The notebook test below means something only where tqdm would pick its widget bar.
    import ipywidgets  # noqa: F401


def test_scan_progress_in_a_notebook_run_headless(kernel):
    notebook = execute([
        SCAN + "table = tembrix2.scan({'ncirc': 2, 'nbc': 3}, axes, progress=True)\nlen(table)",
        # A scan stopped by a refused value after its first chunk: the bar says so.
        SCAN + "try:\n"
               "    refused = {'tilt': axes['tilt'][:300] + [math.pi]}\n"
               "    tembrix2.scan({'ncirc': 2, 'nbc': 3}, refused, progress=True)\n"
               "except tembrix2.ParameterError as e:\n"
               "    print('refused:', e)",
    ], kernel)
    done, stopped = notebook.cells
    for cell in notebook.cells:
        assert outputs_of(cell, "error") == []
        text = json.dumps(cell.outputs)
        assert "application/vnd.jupyter.widget-view+json" not in text  # no widget: nothing to render
    assert outputs_of(done, "execute_result")[0].data["text/plain"] == str(CASES)
    [bar] = outputs_of(done, "display_data")
    assert '<progress value="%d" max="%d"' % (CASES, CASES) in bar.data["text/html"]
    assert bar.data["text/plain"].startswith("[" + "#" * 30 + "] 100%% %d/%d cases" % (CASES, CASES))
    [bar] = outputs_of(stopped, "display_data")
    assert '<progress value="256" max="301"' in bar.data["text/html"]
    assert "256/301 cases" in bar.data["text/plain"] and bar.data["text/plain"].endswith(", stopped")
    assert outputs_of(stopped, "stream")[0].text.startswith("refused: line 13 (tilt)")


def scan_in_a_process(stderr):
    """Runs a scan with progress=True in a new Python whose standard error is `stderr`."""
    code = SCAN + "tembrix2.scan({'ncirc': 2, 'nbc': 3}, axes, progress=True)\n"
    return subprocess.run([sys.executable, "-c", code], stderr=stderr, stdout=subprocess.PIPE, timeout=300)


def test_scan_progress_on_a_terminal_and_in_a_file(tmp_path):
    leader, follower = pty.openpty()
    # A terminal of 24 rows of 100 columns, room for the bar.
    fcntl.ioctl(follower, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 100, 0, 0))
    try:
        done = scan_in_a_process(follower)
        os.close(follower)
        follower = None
        shown = b""
        while True:
            try:
                part = os.read(leader, 65536)
            except OSError:  # the terminal's other end is closed: all is read
                break
            if not part:
                break
            shown += part
    finally:
        os.close(leader)
        if follower is not None:
            os.close(follower)
    assert done.returncode == 0
    text = shown.decode()
    assert "100%|" in text and "%d/%d" % (CASES, CASES) in text and "case/s" in text, text
    assert "<progress" not in text
    # Into a file: no bar at all.
    log = tmp_path / "log"
    with open(log, "wb") as f:
        assert scan_in_a_process(f).returncode == 0
    assert log.read_bytes() == b""


def test_results_show_as_html_in_a_notebook(kernel, tmp_path):
    # A solution, a scan table, a state and a parameter file each shown as the last value of a
    # cell: the kernel sends their HTML, with the outcome, its cause and numbers with units.
    notebook = execute([
        "import tembrix2\nfailed = tembrix2.solve({'ncirc': 20, 'nbc': 10}); failed",
        "tembrix2.scan({'ncirc': 4, 'nbc': 30}, {'drad': [0.5, 1.0]}, progress=True)",
        "run = tembrix2.run(%r, {'ncirc': 3, 'nbc': 8}, check=True); run.state" % str(tmp_path),
        "tembrix2.read_parameters(%r)" % str(tmp_path / "Tembrix2.dat"),
    ], kernel)
    shown = [[o for o in outputs_of(cell, "execute_result")][0]["data"] for cell in notebook.cells]
    for data in shown:
        assert data["text/html"].startswith("<table>"), data
    solution, table, state, parameters = (d["text/html"] for d in shown)
    assert "negative-mass" in solution and "body 42 (circle 5) comes out with the negative mass" in solution
    assert "2 cases over drad" in table and "drad: drad = 0.5 puts circle 2" in table
    assert "25 (the central body and 24 on the rings)" in state and "solar masses" in state
    assert "ncirc" in parameters and "kg" in parameters
