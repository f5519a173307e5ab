"""What the native end-to-end scripts share.

Imported first: a runner started as a shell's background job inherits SIGINT
ignored, and so would every program started from it. A handler of our own is
reset to the default in each child, so the programs get SIGINT as a user's
shell gives it.
"""
import os
import signal

signal.signal(signal.SIGINT, signal.default_int_handler)


def is_gone(pid):
    """Whether no process of that id runs any more."""
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    return False
