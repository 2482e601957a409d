"""The run folder's names, the history reader and the initial-state file's name."""

import numpy as np
import pytest

from conftest import EXAMPLE
from tembrix2 import runfiles


@pytest.mark.parametrize("field, name", [
    ("rings.dat   ", "rings.dat"),
    ("   a b.dat  ", "a b.dat"),
    ("abcdefghijkl", "abcdefghijkl"),
    ("st.dat\0junk ", "st.dat"),
    ("\0st.dat     ", ""),
    ("            ", ""),
    ("\tst.dat\r   ", "\tst.dat\r"),  # only blanks are trimmed
])
def test_a_name_field_is_trimmed_as_the_program_opens_it(field, name):
    assert runfiles.trim_name(field) == name


def test_history_files_are_numbered_up_to_999():
    rows = [(1, "1i"), (9, "9i"), (10, "10i"), (999, "999i"), (1000, "***i"), (123456, "***i")]
    assert [runfiles.history_name(n) for n, _ in rows] == [name for _, name in rows]
    with pytest.raises(ValueError):
        runfiles.history_name(0)


@pytest.mark.parametrize("name, own", [
    ("Tembrix2.dat", True), ("QxStrfi0.dat", True), ("QxStrfi1.dat", True), ("ErTembri.dat", True),
    ("QxNcRMEr.dat", True), ("1i", True), ("999i", True), ("***i", True),
    ("0i", False), ("01i", False), ("1000i", False), ("i", False), ("1i.dat", False),
    ("tembrix2.dat", False), ("rings.dat", False),
])
def test_the_program_names(name, own):
    assert runfiles.is_program_name(name) is own


def test_the_state_is_the_one_name_not_the_programs():
    # "***i" sorts before every letter: a run of over 999 history files must not take it.
    written = ["***i", "1i", "999i", "ErTembri.dat", "QxNcRMEr.dat", "QxStrfi1.dat", "rings.dat"]
    assert runfiles.written_state_name(written) == "rings.dat"
    assert runfiles.written_state_name(written[:-1]) is None


def write_history(directory, records_per_file):
    first = 1
    for number, records in enumerate(records_per_file, start=1):
        with open(directory / runfiles.history_name(number), "w") as f:
            for i in range(first, first + records):
                f.write("%12d   %.15E\r\n" % (i, 1.0 / i))
        first += records


@pytest.mark.parametrize("records, count", [
    ([], 0),
    ([1], 1),
    ([2999], 2999),
    ([3000], 3000),
    ([3000, 1], 3001),
    ([3000, 3000, 5], 6005),
    ([3000, 10, 3000], 3010),  # 3i is left over from an earlier, longer run
    ([5, 3000], 5),
])
def test_history_files_run_up_to_the_first_short_one(tmp_path, records, count):
    write_history(tmp_path, records)
    history = runfiles.read_history(tmp_path)
    np.testing.assert_array_equal(history.iterations, np.arange(1, count + 1))
    np.testing.assert_array_equal(history.changes, [float("%.15E" % (1.0 / i)) for i in range(1, count + 1)])
    assert history.last() == (None if count == 0 else (count, float("%.15E" % (1.0 / count))))


@pytest.mark.parametrize("text, line, message", [
    (b"  1   0.5D+00\r\n  3   0.25\r\n", 2, "expected the iteration number 2"),
    (b"  1   0.5 7\r\n", 1, "expected the iteration number 1"),
    (b"  1   nan\r\n", 1, "found 'nan'"),
    (b"  1   1.0E+999\r\n", 1, "out of the range of a double"),
    (b"  1   0.5\r\n  2   0.\xb5\r\n", 2, "not plain text"),
])
def test_a_spoilt_history_names_the_file_and_the_line(tmp_path, text, line, message):
    (tmp_path / "1i").write_bytes(text)
    with pytest.raises(runfiles.RunFileError) as caught:
        runfiles.read_history(tmp_path)
    assert (caught.value.file, caught.value.line) == (str(tmp_path / "1i"), line)
    assert message in str(caught.value)


@pytest.mark.parametrize("value, name", [
    (b"rings.dat", "rings.dat"),
    (b"   a b.dat  ", "a b.dat"),
    (b"abcdefghijkl", "abcdefghijkl"),
    (b"abcdefghijklIGNORED", "abcdefghijkl"),
    (b"st.dat\0junk", "st.dat"),
    (b"st.dat\r", "st.dat"),
])
def test_state_name_is_columns_60_to_71_of_line_16(tmp_path, value, name):
    with open(EXAMPLE, "rb") as f:
        lines = f.read().split(b"\n")
    # A label of the file in UTF-8: the program reads bytes, and so does the name's reader.
    lines[13] = "Dichte der K\u00f6rper [kg/m\u00b3]".encode().ljust(59) + lines[13][59:]
    lines[15] = lines[15][:59] + value
    (tmp_path / "Tembrix2.dat").write_bytes(b"\n".join(lines))
    assert runfiles.state_file_name(tmp_path) == name


@pytest.mark.parametrize("keep, message", [
    (15, "line 16: tembrix2 does not read the initial-state file name"),
    (None, "line 16: the initial-state file name is blank"),
])
def test_a_state_name_the_program_does_not_take_from_the_file(tmp_path, keep, message):
    with open(EXAMPLE, "rb") as f:
        lines = f.read().split(b"\n")
    if keep is None:
        lines[15] = lines[15][:59] + b" " * 12
    else:
        lines = lines[:keep]
    (tmp_path / "Tembrix2.dat").write_bytes(b"\n".join(lines))
    with pytest.raises(runfiles.RunFileError, match=message):
        runfiles.state_file_name(tmp_path)
