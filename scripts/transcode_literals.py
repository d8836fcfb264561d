#!/usr/bin/env python3
"""Mirrors the source tree for compilers without a GBK execution character set (clang).

g++ turns the UTF-8 text of ordinary narrow string and character literals into GB18030
(-fexec-charset). clang keeps it UTF-8, so the mirror writes every non-ASCII character inside such
literals, and every universal character name there, as octal escapes of its GB18030 bytes (octal:
a hex escape would swallow following hex digits). u8/u/U/L literals, raw strings, comments and
everything outside literals stay as they are. Line numbers do not change.

    transcode_literals.py SOURCE_DIR MIRROR_DIR

copies every file below SOURCE_DIR (but build folders and .git) to MIRROR_DIR, transcoding C and C++
sources; a copy is written only when its content changed, so the next build recompiles only what
changed; copies whose source went are removed.
"""
import hashlib
import os
import shutil
import sys

SOURCE_SUFFIXES = ('.cpp', '.cc', '.c', '.h', '.hpp', '.inc')
WIDE_PREFIXES = ('u8', 'u', 'U', 'L')
HEX = '0123456789abcdefABCDEF'


def _escape(ch):
    return ''.join('\\%03o' % b for b in ch.encode('gb18030'))


def _literal_end(text, i, quote):
    """Index just past the literal whose opening quote is at i; None if the line ends first."""
    n = len(text)
    j = i + 1
    while j < n:
        c = text[j]
        if c == '\\':
            j += 2
        elif c == quote:
            return j + 1
        elif c == '\n':
            return None
        else:
            j += 1
    return None


def _raw_end(text, i):
    """Index just past the raw string whose opening quote is at i."""
    open_paren = text.find('(', i + 1)
    if open_paren < 0:
        return len(text)
    close = ')' + text[i + 1:open_paren] + '"'
    end = text.find(close, open_paren + 1)
    return len(text) if end < 0 else end + len(close)


def _line_comment_end(text, i):
    """Index of the newline ending the // comment at i; the comment runs on over backslash-newlines."""
    j = i
    while True:
        j = text.find('\n', j)
        if j < 0:
            return len(text)
        k = j - 1
        if k >= 0 and text[k] == '\r':
            k -= 1
        if k < 0 or text[k] != '\\':
            return j
        j += 1


def _number_end(text, i):
    """Index just past the preprocessing number at i: its digit separators (1'000) open no literal."""
    n = len(text)
    j = i + 1
    while j < n:
        d = text[j]
        if d in 'eEpP' and j + 1 < n and text[j + 1] in '+-':
            j += 2
        elif d.isalnum() or d in '_.':
            j += 1
        elif d == '\'' and j + 1 < n and (text[j + 1].isalnum() or text[j + 1] == '_'):
            j += 2
        else:
            break
    return j


def _escape_literal(literal):
    """The ordinary literal (quotes included) with its non-ASCII characters as GB18030 escapes."""
    out = []
    j = 0
    while j < len(literal):
        d = literal[j]
        if d == '\\':
            # A universal character name too is converted by g++.
            width = {'u': 4, 'U': 8}.get(literal[j + 1:j + 2], 0)
            digits = literal[j + 2:j + 2 + width]
            if width and len(digits) == width and all(x in HEX for x in digits):
                out.append(_escape(chr(int(digits, 16))))
                j += 2 + width
            else:
                out.append(literal[j:j + 2])
                j += 2
        else:
            out.append(_escape(d) if ord(d) > 0x7f else d)
            j += 1
    return ''.join(out)


def transcode(text):
    """Returns text with ordinary narrow literals' non-ASCII characters written as GB18030 escapes."""
    out = []
    n = len(text)
    i = 0
    start = 0  # text[start:i] is copied unchanged
    while i < n:
        c = text[i]
        if c == '/' and text.startswith('//', i):
            i = _line_comment_end(text, i)
        elif c == '/' and text.startswith('/*', i):
            j = text.find('*/', i + 2)
            i = n if j < 0 else j + 2
        elif c.isalpha() or c == '_':
            j = i
            while j < n and (text[j].isalnum() or text[j] == '_'):
                j += 1
            word = text[i:j]
            if j < n and text[j] == '"' and word.endswith('R') and word[:-1] in WIDE_PREFIXES + ('',):
                i = _raw_end(text, j)
            elif j < n and text[j] in '"\'' and word in WIDE_PREFIXES:
                i = _literal_end(text, j, text[j]) or j + 1
            else:
                i = j
        elif c.isdigit() or (c == '.' and i + 1 < n and text[i + 1].isdigit()):
            i = _number_end(text, i)
        elif c in '"\'':
            end = _literal_end(text, i, c)
            if end is None:
                i += 1  # an apostrophe in #error text: no literal
                continue
            out.append(text[start:i])
            out.append(_escape_literal(text[i:end]))
            i = start = end
        else:
            i += 1
    out.append(text[start:])
    return ''.join(out)


def _write_if_changed(path, data):
    try:
        with open(path, 'rb') as f:
            if f.read() == data:
                return False
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, path)
    return True


def mirror(source, target):
    source = os.path.abspath(source)
    target = os.path.abspath(target)
    stamp_path = os.path.join(target, '.mirror-stamps')
    # Source file -> (mtime_ns, size) when last mirrored: an unchanged file is not read again,
    # unless this converter changed since.
    with open(os.path.abspath(__file__), 'rb') as f:
        version = hashlib.sha1(f.read()).hexdigest()
    stamps = {}
    try:
        with open(stamp_path, encoding='utf-8') as f:
            if f.readline().rstrip('\n') != version:
                raise FileNotFoundError
            for line in f:
                name, mtime, size = line.rstrip('\n').rsplit('\t', 2)
                stamps[name] = (int(mtime), int(size))
    except FileNotFoundError:
        pass
    seen = set()
    written = 0
    new_stamps = {}
    for root, dirs, files in os.walk(source):
        rel_root = os.path.relpath(root, source)
        dirs[:] = sorted(d for d in dirs
                         if not (d == '.git' or (rel_root == '.' and (d == 'build' or d.startswith('build-')))))
        for name in files:
            rel = os.path.normpath(os.path.join(rel_root, name))
            src = os.path.join(root, name)
            dst = os.path.join(target, rel)
            seen.add(rel)
            st = os.stat(src)
            key = (st.st_mtime_ns, st.st_size)
            new_stamps[rel] = key
            if stamps.get(rel) == key and os.path.exists(dst):
                continue
            with open(src, 'rb') as f:
                data = f.read()
            if name.endswith(SOURCE_SUFFIXES):
                data = transcode(data.decode('utf-8')).encode('utf-8')
            if _write_if_changed(dst, data):
                shutil.copymode(src, dst)
                written += 1
    removed = 0
    for root, dirs, files in os.walk(target, topdown=False):
        for name in files:
            rel = os.path.relpath(os.path.join(root, name), target)
            if rel != '.mirror-stamps' and rel not in seen:
                os.remove(os.path.join(root, name))
                removed += 1
        if root != target and not os.listdir(root):
            os.rmdir(root)
    os.makedirs(target, exist_ok=True)
    with open(stamp_path, 'w', encoding='utf-8') as f:
        f.write(version + '\n')
        for rel in sorted(new_stamps):
            f.write('%s\t%d\t%d\n' % ((rel,) + new_stamps[rel]))
    return written, removed


def main(argv):
    if len(argv) != 3:
        sys.stderr.write('usage: transcode_literals.py SOURCE_DIR MIRROR_DIR\n')
        return 2
    written, removed = mirror(argv[1], argv[2])
    print('mirror %s: %d files written, %d removed' % (argv[2], written, removed))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
