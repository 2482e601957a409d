"""Results whose fields are those of a bound C++ struct: read through to it, documented from it."""


def fields_doc(native_class, skip=()):
    """The lines of an Attributes section listing every field of a bound C++ struct.

    Parameters
    ----------
    native_class : type
        A class of ``tembrix2._native``; each public attribute's docstring is its field's
        meaning and unit, as the C++ header lists it.
    skip : collection of str
        Fields left out (those the Python class documents itself).

    Returns
    -------
    str
        ``name`` and its indented docstring per field, in the order of the name, indented by
        four spaces to sit in a class docstring.
    """
    lines = []
    for name in sorted(vars(native_class)):
        if name.startswith("_") or name in skip:
            continue
        doc = getattr(native_class, name).__doc__ or ""
        lines += [name, "    " + " ".join(doc.split())]
    return "\n".join("    " + line for line in lines)


def read_through(self, name):
    """``__getattr__`` of a result that shows every field of the bound C++ struct in ``_native``.

    Attributes the Python class sets itself (those it wraps, or adds) are found first; every
    other public name reads through to the C++ struct.

    Parameters
    ----------
    name : str
        The attribute asked for.

    Returns
    -------
    object
        The C++ struct's field of that name.
    """
    if name.startswith("_"):
        raise AttributeError(name)
    return getattr(self._native, name)


def with_native_dir(cls):
    """Gives a class that reads through to ``_native`` a ``__dir__`` listing the C++ fields too.

    Parameters
    ----------
    cls : type
        The class.

    Returns
    -------
    type
        The class, its ``__getattr__`` :func:`read_through` and its ``__dir__`` the names of
        its own and of the bound struct.
    """
    def __dir__(self):
        return sorted(set(object.__dir__(self)) | {n for n in dir(type(self._native)) if not n.startswith("_")})

    cls.__getattr__ = read_through
    cls.__dir__ = __dir__
    return cls
