#!/usr/bin/env python3
"""Draws a library's batches (cmake/kv_library_build.cmake says why and how).

Reads lines "<kind>\t<options>\t<path>" (kind ANY or LAST, in the target's order) from the file
named first, writes "<batch>\t<options>\t<path>" lines to the file named second. A file joins the
batch being drawn unless one of them could read the other's file-local names: a name that one
keeps to itself (a static function or variable, anything declared in an unnamed namespace) and
the other spells anywhere in its code. Once in one unit, the two would share one scope and a
call could find the other file's name (an error at best, another overload at worst).
"""
import os
import re
import sys

ROOT = '.'  # the folder the project's includes are written from (the fourth argument)

# A name declared at the top of an unnamed namespace or with `static` at file scope.
TYPE_NAME = re.compile(r'^\s*(?:template\s*<[^>]*>\s*)?(?:static\s+|inline\s+|constexpr\s+|const\s+|'
                       r'thread_local\s+|\[\[\w+\]\]\s+)*(?:struct|class|enum(?:\s+class|\s+struct)?|union)'
                       r'\s+(?:\[\[\w+\]\]\s+)?([A-Za-z_]\w*)')
FUNC_TYPEDEF_NAME = re.compile(r'^\s*typedef\b[^(]*\(\s*\*\s*([A-Za-z_]\w*)\s*\)')
FORWARD = re.compile(r'^\s*(?:struct|class|union|enum\s+class|enum\s+struct)\s+[A-Za-z_]\w*\s*;')
TYPEDEF_NAME = re.compile(r'^\s*typedef\b.*?\(?\s*\*?\s*([A-Za-z_]\w*)\s*\)?\s*(?:\(.*\))?\s*(?:\[[^\]]*\])?\s*;')
ALIAS_NAME = re.compile(r'^\s*using\s+([A-Za-z_]\w*)\s*=')
DECL_NAME = re.compile(r'^\s*(?:template\s*<.*>\s*)?[A-Za-z_][\w:<>,\*&\s]*?[\s\*&>]([A-Za-z_]\w*)\s*'
                       r'(?:\(|=|\[|\{|;|$)')
BARE_NAME = re.compile(r'^([A-Za-z_]\w*)\s*\(')
NOT_NAMES = {'if', 'for', 'while', 'switch', 'return', 'sizeof', 'catch', 'static_assert',
             'decltype', 'alignof', 'operator', 'template', 'defined', 'namespace', 'const',
             'noexcept', 'override', 'final', 'static', 'inline', 'constexpr', 'delete', 'default',
             'void', 'bool', 'char', 'int', 'long', 'short', 'unsigned', 'signed', 'float', 'double',
             'auto', 'typename', 'class', 'struct', 'public', 'private', 'protected', 'extern'}
# How many of the last batches drawn a file may still join.
WINDOW = 4



def code_of(path):
    """The file's code without its comments, and its string and character literals emptied."""
    text = open(path, encoding='utf-8', errors='replace').read()
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            out.append(' ')
            i = n if j < 0 else j + 2
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            k = text.find('(', i + 2)
            delim = ')' + text[i + 2:k] + '"'
            j = text.find(delim, k + 1)
            out.append('""')
            i = n if j < 0 else j + len(delim)
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def file_locals(text):
    names = set()
    depth = 0
    unnamed = []          # depths at which an unnamed namespace opened
    pending_static = False
    lines = text.split('\n')
    for no, line in enumerate(lines):
        top_of_unnamed = bool(unnamed) and depth == unnamed[-1] + 1
        is_static = re.match(r'^static\s', line) is not None
        if (top_of_unnamed or is_static) and UNSCOPED_ENUM.match(line):
            names |= enumerators(lines, no)
        if ((is_static or top_of_unnamed or pending_static) and not line.startswith('#')
                and line.strip() not in ('', '}', '};')):
            m = TYPE_NAME.match(line) or ALIAS_NAME.match(line) or DECL_NAME.match(line)
            if not m and (top_of_unnamed or pending_static):
                m = BARE_NAME.match(line)
            was_pending = pending_static
            pending_static = False
            if m and m.group(1) not in NOT_NAMES:
                names.add(m.group(1))
                names |= more_declarators(lines, no)
            elif not m and not was_pending:
                # `static std::string` with the name on the next line.
                pending_static = True
        if re.match(r'^\s*(?:inline\s+)?namespace\s*\{', line):
            unnamed.append(depth)
        for ch in line:
            if ch == '{':
                depth += 1
            elif ch == '}':
                depth -= 1
                if unnamed and depth == unnamed[-1]:
                    unnamed.pop()
    return names


MORE_DECLARATORS = re.compile(r',\s*([A-Za-z_]\w*)\s*(?==|\{)')


CONTINUED_DECLARATOR = re.compile(r'(?:^|,)\s*([A-Za-z_]\w*)\s*(?==|\{)')


def more_declarators(lines, no):
    """The names after the first of `constexpr int16_t kOk = 1, kCancel = 2;`, on its line and
    the lines it goes on to."""
    line = lines[no]
    if '(' in line.split('=')[0] or '=' not in line:
        return set()      # a function's parameters, not declarators
    names = set(MORE_DECLARATORS.findall(line))
    while ';' not in line and no + 1 < len(lines):
        no += 1
        line = lines[no]
        if '(' in line.split('=')[0]:
            break
        names |= set(CONTINUED_DECLARATOR.findall(line))
    return names


UNSCOPED_ENUM = re.compile(r'^\s*(?:typedef\s+)?enum(?!\s+(?:class|struct)\b)[^;{]*\{(.*)$')
ENUMERATOR = re.compile(r'^\s*([A-Za-z_]\w*)\s*(?:=|,|$|\})')


def enumerators(lines, start):
    """The names an unscoped enum opening on lines[start] brings into its scope."""
    names = set()
    first = UNSCOPED_ENUM.match(lines[start]).group(1)
    rest = [first] + lines[start + 1:]
    for line in rest:
        for part in line.split(','):
            m = ENUMERATOR.match(part)
            if m:
                names.add(m.group(1))
        if '}' in line:
            break
    return names


INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
_headers = {}


def header_facts(path):
    """A project header's quoted includes (as found) and the names it declares at namespace
    scope (the first column: this code does not indent a namespace's contents)."""
    if path not in _headers:
        text = code_of(path)
        names = set()
        lines = text.split('\n')
        for no, line in enumerate(lines):
            if line[:1].isspace() or line.startswith('#'):
                continue
            if UNSCOPED_ENUM.match(line):
                names |= enumerators(lines, no)
            if FORWARD.match(line):
                continue
            m = (FUNC_TYPEDEF_NAME.match(line) or TYPEDEF_NAME.match(line) or TYPE_NAME.match(line) or ALIAS_NAME.match(line) or DECL_NAME.match(line))
            if m and m.group(1) not in NOT_NAMES:
                names.add(m.group(1))
                names |= more_declarators(lines, no)
        _headers[path] = (includes_of(path), names)
    return _headers[path]


def includes_of(path):
    found = []
    here = os.path.dirname(path)
    for inc in INCLUDE.findall(open(path, encoding='utf-8', errors='replace').read()):
        for base in (here, ROOT):
            cand = os.path.normpath(os.path.join(base, inc))
            if os.path.isfile(cand):
                found.append(cand)
                break
    return found


def declared_by(path):
    """The names the project headers a file includes declare, all the way down, each with the
    headers that declare it."""
    names = {}
    seen = set()
    todo = includes_of(path)
    while todo:
        h = todo.pop()
        if h in seen:
            continue
        seen.add(h)
        incs, declared = header_facts(h)
        for name in declared:
            names.setdefault(name, set()).add(h)
        todo.extend(incs)
    return names


def main():
    entries = []
    with open(sys.argv[1], encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line:
                entries.append(line.split('\t', 2))
    size = int(sys.argv[3])
    global ROOT
    ROOT = sys.argv[4]
    batches = []          # [options, [paths], file-local names, declared names, has a last]

    def start(options):
        batches.append([options, [], set(), {}, False])

    def fits(b, options, names, declared, last):
        if b[0] != options or b[4] or len(b[1]) >= size or b[2] & names:
            return False
        if not b[2].isdisjoint(declared) or not names.isdisjoint(b[3]):
            return False
        # One name that two headers declare each their own way (the batch's and this file's).
        shared = declared.keys() & b[3].keys()
        return all(declared[n] & b[3][n] for n in shared)

    waiting = []
    for kind, options, path in entries:
        text = code_of(path)
        names = file_locals(text)
        idents = declared_by(path)
        if kind == 'LAST':
            waiting.append((options, path, names, idents))
            continue
        # The first of the last few batches it fits, so that a batch still holds neighbours (files
        # of one folder share most of their headers).
        b = next((c for c in batches[-WINDOW:] if fits(c, options, names, idents, False)), None)
        if b is None:
            start(options)
            b = batches[-1]
        b[1].append(path)
        b[2] |= names
        for name, headers in idents.items():
            b[3].setdefault(name, set()).update(headers)
        # A file that must be last closes a batch with room for one more that it fits.
        if len(b[1]) == size - 1:
            for i, (wo, wp, wn, wi) in enumerate(waiting):
                if fits(b, wo, wn, wi, True):
                    b[1].append(wp)
                    b[4] = True
                    del waiting[i]
                    break
    # The files still waiting close a batch they fit, or make one of their own.
    for wo, wp, wn, wi in waiting:
        for b in batches:
            if fits(b, wo, wn, wi, True):
                b[1].append(wp)
                b[4] = True
                break
        else:
            batches.append([wo, [wp], wn, wi, True])
    with open(sys.argv[2], 'w', encoding='utf-8') as out:
        for k, b in enumerate(batches):
            for path in b[1]:
                out.write(f'{k}\t{b[0]}\t{path}\n')


if __name__ == '__main__':
    main()
