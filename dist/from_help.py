"""The manual page and the shell completions of iirdesign, made from the
program's own --help texts at build time, so that they never drift from it.

    from_help.py man  BINARY OUT   the page iirdesign(1), through help2man
    from_help.py bash BINARY OUT   bash completion
    from_help.py zsh  BINARY OUT   zsh completion

The help texts are CLI11's: a description, "Usage:", sections "Positionals:",
"Options:" and "Subcommands:" of two-space-indented entries (an option line
is "  --name TYPE:{a,b,c}=default REQUIRED", its description on the same line
or the next, indented further), then a footer of free text with "Exit codes:"
and "Example:" paragraphs.
"""

import os
import re
import subprocess
import sys
import tempfile

ENTRY = re.compile(r"^  (\S.*?)(?:\s{2,}(\S.*))?$")
OPTION = re.compile(r"^(?:-\w,)?(--[\w-]+)(?: ([A-Z]+)(?=$|[ :=])(?::\{([^}]*)\})?)?")
POSITIONAL = re.compile(r"^([\w-]+) ([A-Z]+)(?::\{([^}]*)\})?")
DESCRIPTION_COLUMN = 30


def help_text(binary, *args):
    done = subprocess.run([binary, *args, "--help"], capture_output=True, text=True, check=True)
    return done.stdout


class Help:
    """One --help text taken apart."""

    def __init__(self, text):
        self.description = []
        self.usage = ""
        self.options = []  # (name, takes value, fixed values, description)
        self.positionals = []  # (name, fixed values, description)
        self.subcommands = []  # (name, description)
        self.footer = []
        section = "description"
        last = None
        for line in text.rstrip("\n").split("\n"):
            if line.startswith("Usage:"):
                self.usage = line[len("Usage:"):].strip()
                section = "between"
                continue
            if line in ("Options:", "Positionals:", "Subcommands:"):
                section = line[:-1].lower()
                continue
            if section == "description":
                self.description.append(line)
                continue
            if section in ("options", "positionals", "subcommands"):
                if not line.strip():
                    section = "between"
                    continue
                if line.startswith(" " * DESCRIPTION_COLUMN) and last is not None:
                    last[-1] = (last[-1] + " " + line.strip()).strip()
                    continue
                name, description = ENTRY.match(line).groups()
                last = self._entry(section, name, description or "")
                continue
            if section == "between" and not line.strip():
                continue
            section = "footer"
            self.footer.append(line)

    def _entry(self, section, name, description):
        if section == "subcommands":
            entry = [name.strip(), description]
            self.subcommands.append(entry)
        elif section == "positionals":
            match = POSITIONAL.match(name)
            entry = [match.group(1), split_values(match.group(3)), description]
            self.positionals.append(entry)
        else:
            match = OPTION.match(name)
            entry = [match.group(1), match.group(2) is not None, split_values(match.group(3)),
                     name, description]
            self.options.append(entry)
        return entry

    def paragraphs(self):
        """The footer in paragraphs: (first line, the lines)."""
        result, current = [], []
        for line in self.footer + [""]:
            starts = re.match(r"^(Exit codes|Examples?):", line)
            if (not line.strip() or starts) and current:
                result.append(current)
                current = []
            if line.strip():
                current.append(line)
        return result


def split_values(text):
    return text.split(",") if text else []


def read_all(binary):
    top = Help(help_text(binary))
    return top, {name: Help(help_text(binary, name)) for name, _ in top.subcommands}


# ---------------------------------------------------------------- manual page

def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def verbatim(lines):
    return [".nf"] + [roff(line) for line in lines] + [".fi"]


def exit_codes(helps):
    codes = {}
    for help in helps:
        for paragraph in help.paragraphs():
            text = " ".join(paragraph)
            if text.startswith("Exit codes:"):
                for code, meaning in re.findall(r"(\d+) ([^,.]+)", text[len("Exit codes:"):]):
                    codes[int(code)] = meaning.strip()
    return sorted(codes.items())


def examples(helps):
    lines = []
    for help in helps:
        for paragraph in help.paragraphs():
            if re.match(r"^Examples?:", paragraph[0]):
                lines += [line.strip() if not line.startswith("      ") else "    " + line.strip()
                          for line in paragraph[1:]]
    return lines


def man_include(top, subs):
    out = ["[COMMANDS]"]
    for name, help in subs.items():
        out.append(f'.SS "iirdesign {name}"')
        out += [roff(line) for line in help.description if line.strip()]
        out += [".PP", f"\\fBUsage:\\fR {roff(help.usage)}"]
        for positional, values, description in help.positionals:
            out += [".TP", f"\\fI{roff(positional)}\\fR", roff(description)]
        for option in help.options:
            out += [".TP", f"\\fB{roff(option[3])}\\fR", roff(option[4])]
        for paragraph in help.paragraphs():
            if re.match(r"^(Exit codes|Examples?):", paragraph[0]):
                continue
            out += [".PP"] + verbatim(paragraph)
    out.append("[EXIT STATUS]")
    for code, meaning in exit_codes(subs.values()):
        out += [".TP", f"\\fB{code}\\fR", roff(meaning)]
    out.append("[FILES]")
    out.append("Files and devices the options name:")
    named = {}  # (option, description) -> the commands that have it
    for where, help in [("", top)] + list(subs.items()):
        for option in help.options:
            if option[1] and names_a_file(option[4]):
                named.setdefault((option[0], option[4]), []).append(where)
    for (option, description), commands in named.items():
        command = "|".join(commands)
        out += [".TP", f"\\fBiirdesign {roff(command + ' ' if command else '')}{roff(option)}\\fR",
                roff(description)]
    out.append("[=EXAMPLES]")
    out += verbatim(examples([top] + list(subs.values())))
    out.append("[SEE ALSO]")
    out.append("The Python module \\fBiirdesign\\fR: "
               "\\fBpython3 \\-c 'import iirdesign; help(iirdesign)'\\fR")
    return "\n".join(out) + "\n"


def write_man(binary, out_path):
    top, subs = read_all(binary)
    with tempfile.TemporaryDirectory() as scratch:
        include = os.path.join(scratch, "iirdesign.h2m")
        with open(include, "w", encoding="utf-8") as f:
            f.write(man_include(top, subs))
        subprocess.run(["help2man", "--no-info", "--no-discard-stderr",
                        "--name", top.description[0][:1].lower() + top.description[0][1:].rstrip("."),
                        "--include", include, "--output", out_path, binary], check=True)


# ---------------------------------------------------------------- completions

def option_words(help):
    return [o[0] for o in help.options] + (["-h"] if any(o[3].startswith("-h,") for o in help.options) else [])


def bash_completion(top, subs):
    def value_cases(prefix, help):
        cases = []
        for name, takes, values, _, _ in help.options:
            if takes and values:
                cases.append(f'    "{prefix}:{name}") COMPREPLY=($(compgen -W "{" ".join(values)}" -- "$cur")); return ;;')
            elif takes:
                cases.append(f'    "{prefix}:{name}") return ;;')
        return cases

    lines = [
        "# bash completion for iirdesign, made from its --help texts.",
        "_iirdesign() {",
        '  local cur="${COMP_WORDS[COMP_CWORD]}" prev="${COMP_WORDS[COMP_CWORD-1]}"',
        '  local sub="" i',
        "  for ((i = 1; i < COMP_CWORD; i++)); do",
        '    case "${COMP_WORDS[i]}" in',
        f'      {"|".join(subs)}) sub="${{COMP_WORDS[i]}}"; break ;;',
        "    esac",
        "  done",
        "  # The value of an option: its fixed values, else files (complete -o default).",
        '  case "$sub:$prev" in',
    ]
    lines += value_cases("", top)
    for name, help in subs.items():
        lines += value_cases(name, help)
    lines += ["  esac", '  case "$sub" in']
    lines.append(f'    "") words="{" ".join(option_words(top) + list(subs))}" ;;')
    for name, help in subs.items():
        words = option_words(help)
        for _, values, _ in help.positionals:
            words += values
        lines.append(f'    {name}) words="{" ".join(words)}" ;;')
    lines += [
        "  esac",
        '  if [[ "$cur" != -* ]]; then',
        "    # Only words that are not options where no option is being typed.",
        '    local w plain=""',
        '    for w in $words; do [[ "$w" == -* ]] || plain+=" $w"; done',
        '    [[ -n "$plain" ]] && words="$plain"',
        "  fi",
        '  COMPREPLY=($(compgen -W "$words" -- "$cur"))',
        "}",
        "complete -o default -F _iirdesign iirdesign",
    ]
    return "\n".join(lines) + "\n"


def names_a_file(description):
    return re.search(r"\b(file|files|directory|device|PATH)\b", description, re.I) is not None


def zsh_quote(text):
    text = text.replace("\\", "\\\\").replace("[", "\\[").replace("]", "\\]").replace(":", "\\:")
    return text.replace("'", "'\\''")


def zsh_specs(help):
    specs = []
    for name, takes, values, _, description in help.options:
        if name == "--help":
            specs.append("'(- *)'{-h,--help}'[" + zsh_quote(description) + "]'")
            continue
        spec = f"'{name}[{zsh_quote(description)}]"
        if takes:
            action = f"({' '.join(values)})" if values else "_files" if names_a_file(description) else " "
            spec += f":{name[2:]}:{action}"
        specs.append(spec + "'")
    for position, (name, values, description) in enumerate(help.positionals, start=1):
        action = f"({' '.join(values)})" if values else "_files"
        specs.append(f"'{position}:{zsh_quote(description) or name}:{action}'")
    return specs


def zsh_completion(top, subs):
    lines = ["#compdef iirdesign", "# zsh completion for iirdesign, made from its --help texts.",
             "_iirdesign() {", "  local curcontext=$curcontext state line", "  local -a subcommands",
             "  subcommands=("]
    lines += [f"    '{name}:{zsh_quote(description)}'" for name, description in top.subcommands]
    lines += ["  )", "  _arguments -C \\"]
    lines += [f"    {spec} \\" for spec in zsh_specs(top)]
    lines += ["    '1:subcommand:->subcommand' \\", "    '*::argument:->argument'",
              "  case $state in",
              "    subcommand) _describe -t subcommands subcommand subcommands ;;",
              "    argument)", "      case $words[1] in"]
    for name, help in subs.items():
        lines.append(f"        {name}) _arguments \\")
        lines += [f"          {spec} \\" for spec in zsh_specs(help)]
        lines[-1] = lines[-1][:-2]
        lines.append("          ;;")
    lines += ["      esac", "      ;;", "  esac", "}", '_iirdesign "$@"']
    return "\n".join(lines) + "\n"


def main():
    kind, binary, out_path = sys.argv[1:4]
    if kind == "man":
        write_man(binary, out_path)
        return
    top, subs = read_all(binary)
    text = bash_completion(top, subs) if kind == "bash" else zsh_completion(top, subs)
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
