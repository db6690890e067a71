#!/usr/bin/env python3
"""Checks the commands that the project's documents give against the tree.

Every shell block (```sh) of every Markdown document, every inline `code` span that looks
like a path or an option, and every link to another document or a picture, is read for
what it names: files and folders of the
source tree and the build tree, the options of the project's own scripts, CMake cache
variables (-DNAME=...), build targets (--target) and tests (ctest -R). Each must exist,
so that a renamed file, a dropped option or a removed target fails here rather than
misleading the next reader. Commands are not run: some install packages or run for
hours.

    commands_test.py SOURCE_DIR BUILD_DIR
"""

import os
import re
import shlex
import subprocess
import sys

SKIPPED_FOLDERS = {".git", "node_modules"}
BUILD_TREES = ("build/", "build-asan/", "build-windows/")
FENCE = re.compile(r"^\s*```(\w*)\s*$")
INLINE = re.compile(r"`([^`\n]+)`")
LINK = re.compile(r"\]\(([^)\s]+)\)")
PROJECT_SCRIPTS = ("./run", "./test", "./bench/run")


def documents(source):
    for folder, subfolders, files in os.walk(source):
        subfolders[:] = [d for d in subfolders if d not in SKIPPED_FOLDERS and not d.startswith("build")]
        for name in files:
            if name.endswith(".md"):
                yield os.path.join(folder, name)


def shell_blocks(text):
    """The lines of each ```sh block, continuation lines joined."""
    lines, inside, kind = [], False, ""
    for line in text.splitlines():
        fence = FENCE.match(line)
        if fence:
            if inside:
                yield "\n".join(lines).replace("\\\n", " ")
                lines, inside = [], False
            else:
                inside, kind = True, fence.group(1)
                if kind not in ("sh", "bash", "shell", "console"):
                    inside = "other"
            continue
        if inside is True:
            lines.append(line)


def commands(block):
    for line in block.splitlines():
        try:
            words = shlex.split(line, comments=True)
        except ValueError:
            continue
        command = []
        for word in words + [";"]:
            if word in ("&&", "||", ";", "|") or word.endswith(";"):
                if word.endswith(";") and word != ";":
                    command.append(word[:-1])
                if command:
                    yield [w.strip("()") for w in command if w.strip("()")]
                command = []
            else:
                command.append(word)


class Checker:
    def __init__(self, source, build):
        self.source, self.build = source, build
        self.problems = []
        self._tree_text = None
        self._targets = None
        self._tests = None
        self._source_paths = None

    def tree_text(self):
        """Everything but the documents: where options, variables and names are defined."""
        if self._tree_text is None:
            parts = []
            for folder, subfolders, files in os.walk(self.source):
                subfolders[:] = [d for d in subfolders if d not in SKIPPED_FOLDERS and not d.startswith("build")]
                for name in files:
                    if name.endswith((".md", ".png", ".ico", ".ttf", ".ttc")):
                        continue
                    try:
                        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                            parts.append(f.read())
                    except OSError:
                        pass
            self._tree_text = "\n".join(parts)
        return self._tree_text

    def targets(self):
        if self._targets is None:
            # Listed without building anything: the tests may run while this one does.
            if os.path.exists(os.path.join(self.build, "build.ninja")):
                listing = ["ninja", "-C", self.build, "-t", "targets", "all"]
            else:
                listing = ["make", "-C", self.build, "help"]
            out = subprocess.run(listing, capture_output=True, text=True).stdout
            self._targets = set(re.findall(r"^(?:\.\.\. )?([\w.+-]+)(?::|$| )", out, re.MULTILINE))
        return self._targets

    def tests(self):
        if self._tests is None:
            out = subprocess.run(["ctest", "--test-dir", self.build, "-N"], capture_output=True, text=True).stdout
            self._tests = re.findall(r"Test\s+#\d+: (\S+)", out)
        return self._tests

    def problem(self, where, what):
        self.problems.append(f"{where}: {what}")

    def source_paths(self):
        """Every file and folder of the source tree, relative to it."""
        if self._source_paths is None:
            self._source_paths = set()
            for folder, subfolders, files in os.walk(self.source):
                subfolders[:] = [d for d in subfolders if d not in SKIPPED_FOLDERS and not d.startswith("build")]
                relative = os.path.relpath(folder, self.source)
                for name in subfolders + files:
                    self._source_paths.add(os.path.normpath(os.path.join(relative, name)))
        return self._source_paths

    def path(self, where, path):
        """A path of the source tree, or of a build tree, which the build may not have made
        yet: there its folder must exist. A document may name a path from its own folder or
        a part's (`richedit/`), or a file pair without its extension."""
        path = path.rstrip(".,:;").rstrip("/").removeprefix("./")
        if not path or any(c in path for c in "<>*$~{}[]") or "://" in path or path.startswith("/"):
            return
        # Placeholders (DIR/bin) and the Windows program's own files, made only there.
        if path.split("/")[0].isupper() or path.lower().endswith((".dll", ".exe")):
            return
        for tree in BUILD_TREES:
            if path + "/" == tree or path.startswith(tree):
                if tree == "build/":
                    inside = os.path.join(self.build, path[len(tree):])
                    if not (os.path.exists(inside) or os.path.isdir(os.path.dirname(inside))):
                        self.problem(where, f"{path} is not in the build tree, nor its folder")
                return
        candidates = [os.path.normpath(path + ext) for ext in ("", ".h", ".cpp", ".py", ".sh")]
        known = self.source_paths()
        if not any(c in known or any(k.endswith("/" + c) for k in known) for c in candidates):
            self.problem(where, f"{path} does not exist")

    def cmake_variable(self, where, name):
        if name.startswith(("CMAKE_", "CPACK_", "QT_")):
            return
        if not re.search(rf"(option\(\s*{name}\b|set\(\s*{name}\b[^)]*CACHE)", self.tree_text()):
            self.problem(where, f"-D{name} is no cache variable of the project's CMake files")

    def variable(self, where, name):
        if name.startswith("TINTPAD_") and name not in self.tree_text():
            self.problem(where, f"{name} is read nowhere in the tree")

    def command(self, where, words):
        while words and re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", words[0]):
            self.variable(where, words[0].split("=", 1)[0])
            words = words[1:]
        if not words:
            return
        program, arguments = words[0], words[1:]
        if program == "sudo":
            program, arguments = (arguments[0], arguments[1:]) if arguments else ("", [])
        own = "/" in program and not program.startswith("/")
        if own:
            self.path(where, program)
        # The options of the project's own scripts are checked against their text; the
        # build's programs are not read.
        in_build = program.removeprefix("./").startswith(BUILD_TREES)
        script = os.path.join(self.source, program.removeprefix("./")) if own and not in_build else None
        script_text = ""
        if script and os.path.isfile(script):
            with open(script, encoding="utf-8", errors="replace") as f:
                script_text = f.read()
        previous = ""
        for argument in arguments:
            if " " in argument:
                previous = argument
                continue
            if argument.startswith("-D") and "=" in argument:
                self.cmake_variable(where, argument[2:].split("=", 1)[0].split(":", 1)[0])
                value = argument.split("=", 1)[1]
                if "/" in value:
                    self.path(where, value)
            elif previous == "--target":
                if argument not in self.targets():
                    self.problem(where, f"no build target {argument}")
            elif previous == "-R" and program == "ctest":
                if not any(re.search(argument, test) for test in self.tests()):
                    self.problem(where, f"ctest -R {argument} selects no test")
            elif argument.startswith("--") and script_text:
                flag = argument.split("=", 1)[0]
                if flag not in script_text:
                    self.problem(where, f"{program} has no option {flag}")
            elif "/" in argument and not argument.startswith("-"):
                self.path(where, argument.split("=", 1)[-1])
            previous = argument

    def link(self, where, folder, target):
        """A link to another document or a picture, from the document's own folder."""
        target = target.split("#", 1)[0]
        if not target or re.match(r"^[a-z]+:", target):
            return
        if not os.path.exists(os.path.normpath(os.path.join(folder, target))):
            self.problem(where, f"the link's target {target} does not exist")

    def inline(self, where, span):
        """Inline code: a path, an option or a command named in the prose."""
        span = span.strip()
        if span.startswith("-D") and "=" in span:
            self.cmake_variable(where, span[2:].split("=", 1)[0])
        elif " " in span:
            try:
                words = shlex.split(span)
            except ValueError:
                return
            if words and ("/" in words[0] or words[0] in ("cmake", "ctest")):
                self.command(where, words)
        elif "/" in span and not span.startswith(("-", "http", "$", "<")) and not re.search(r"[(),=]", span):
            self.path(where, span)


def main():
    source, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    checker = Checker(source, build)
    count = 0
    for document in sorted(documents(source)):
        name = os.path.relpath(document, source)
        with open(document, encoding="utf-8") as f:
            text = f.read()
        for block in shell_blocks(text):
            for words in commands(block):
                count += 1
                checker.command(f"{name}: {' '.join(words)}", words)
        prose = re.sub(r"```.*?```", "", text, flags=re.DOTALL)
        for span in INLINE.findall(prose):
            checker.inline(f"{name}: `{span}`", span)
        for target in LINK.findall(prose):
            checker.link(f"{name}: ({target})", os.path.dirname(document), target)
    for problem in checker.problems:
        print(f"FAIL {problem}")
    print(f"{count} commands and the documents' inline code checked, {len(checker.problems)} problems")
    return 1 if checker.problems else 0


if __name__ == "__main__":
    sys.exit(main())
