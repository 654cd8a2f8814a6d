#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The programs' and the tools' answers to what a user may type wrong: each
case runs one command and checks its exit status and a text of its output.

    bad_input.py programs|tools SOURCE_ROOT VERSION NAME=PROGRAM...

with the cases of the programs named, or of the tools.

A tool that got past its argument checks would start building: the tools
run with a PATH whose meson and ninja fail at once, so that such a case
fails quickly instead."""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

group, source_root, version = sys.argv[1:4]
programs = dict(arg.split('=', 1) for arg in sys.argv[4:])
wrapper = os.environ.get('RIXTEST_PROGRAM_WRAPPER', '').split()
work = tempfile.mkdtemp(prefix='rix-bad-input-')
no_bus = 'unix:path=' + os.path.join(work, 'no-bus')


def scenario(name, text):
    path = os.path.join(work, name)
    with open(path, 'w') as f:
        f.write(text)
    return path


# A scenario the simulator refuses names the file and the line; it is read
# before the bus is reached (no_bus would be the failure otherwise).
empty = scenario('empty.conf', '')
comments = scenario('comments.conf', '# nothing but a comment\n\n')
unknown_group = scenario('group.conf', '[parameters]\nroot.A=1\n[servcies]\nabsent=\n')
unknown_key = scenario('key.conf', '# a relay\n[ioport 1]\ndirection=output\n\ndirektion=input\n')
unknown_prefix = scenario('prefix.conf', '[object audio]\nbus=a.b\nproperties.X=int32 1\n')
key_first = scenario('first.conf', 'absent=\n[services]\n')
not_a_line = scenario('line.conf', '[services]\nabsent\n')
bare_group = scenario('bare.conf', '[storage ]\nmount-dir=/x\n')
good = [os.path.join(source_root, f) for f in
        ('sim/scenarios/demo.conf', 'examples/device-service/harness/camera.conf')]

sim = ['--address', no_bus]
# (program or tool, arguments, exit status, text expected in stdout or stderr)
cases = [
    ('rix-camera-sim', [], 2, 'give one scenario file'),
    ('rix-camera-sim', ['a.conf', 'b.conf'], 2, 'give one scenario file'),
    ('rix-camera-sim', ['--private-bus', '--address', no_bus, good[0]], 2, 'no --address'),
    ('rix-camera-sim', sim + [os.path.join(work, 'missing.conf')], 2, 'missing.conf'),
    ('rix-camera-sim', sim + [empty], 2, empty + ': an empty scenario'),
    ('rix-camera-sim', sim + [comments], 2, comments + ': an empty scenario'),
    ('rix-camera-sim', sim + [unknown_group], 2, unknown_group + ':3: unknown group [servcies]'),
    ('rix-camera-sim', sim + [unknown_key], 2, unknown_key + ':5: unknown key direktion in [ioport 1]'),
    ('rix-camera-sim', sim + [unknown_prefix], 2, unknown_prefix + ':3: unknown key properties.X'),
    ('rix-camera-sim', sim + [key_first], 2, key_first + ':1: the key absent comes before the first group'),
    ('rix-camera-sim', sim + [not_a_line], 2, not_a_line + ':2: neither a group'),
    ('rix-camera-sim', sim + [bare_group], 2, bare_group + ':1: unknown group [storage ]'),
    # The project's own scenarios pass the check: only the bus is missing.
    *[('rix-camera-sim', sim + [g], 1, 'Could not connect') for g in good],
    ('rix-lens-selection', ['extra'], 2, 'no arguments besides the options'),
    ('rix-lens-selection', ['--address', no_bus, '--sensor-rotation', '%zz'], 2, 'not escaped'),
    ('rix-lens-selection', ['--address', no_bus, '--sensor-rotation', 'nonsense'], 2, '--sensor-rotation'),
    ('rix-soak', ['abc'], 2, 'usage: rix-soak'),
    ('rix-soak', ['0'], 2, 'usage: rix-soak'),
    ('rix-soak', ['-5'], 2, 'usage: rix-soak'),
    ('rix-soak', ['3', 'abc'], 2, 'usage: rix-soak'),
    ('rix-soak', ['3', '0'], 2, 'usage: rix-soak'),
    ('rix-soak', ['3', '2x'], 2, 'usage: rix-soak'),
    ('rix-soak', ['3', '8', '1'], 2, 'usage: rix-soak'),
    ('rix-soak', ['--help'], 0, 'usage: rix-soak'),
    ('rix-demo', ['extra'], 2, 'usage: rix-demo'),
    ('rix-demo', ['--help'], 0, 'usage: rix-demo'),
    ('rix-device-service', [], 2, '--config'),
]
# Every program: its version, and an unknown option refused.
for name in programs:
    cases += [(name, ['--version'], 0, f'{name} {version}\n'),
              (name, ['--no-such-option'], 2, name)]
for name in ('rix-camera-sim', 'rix-lens-selection', 'rix-device-service'):
    cases.append((name, ['--help'], 0, 'Usage:'))

# The tools: --help prints the usage and exits 0; a wrong option or number
# exits 2 with it.
tools = ['abi', 'bench', 'camera-needs', 'check', 'cross', 'demo', 'deps', 'fuzz', 'memcheck',
         'onvif-schemas', 'soak', 'spdx']
for tool in tools:
    cases += [(f'tools/{tool}', ['--help'], 0, f'usage: tools/{tool}'),
              (f'tools/{tool}', ['--no-such-option'], 2, f'usage: tools/{tool}')]
cases += [('tools/build', ['--help'], 0, 'usage: . tools/build'),
          ('tools/build', [], 2, 'is sourced by the other tools')]
cases += [
    ('tools/fuzz', ['abc'], 2, 'SECONDS must be a whole number'),
    ('tools/fuzz', ['0'], 2, 'SECONDS must be a whole number'),
    ('tools/fuzz', ['1.5'], 2, 'SECONDS must be a whole number'),
    ('tools/fuzz', ['10', 'no_such_target'], 2, "unknown target 'no_such_target'"),
    ('tools/soak', ['abc'], 2, 'SECONDS must be a whole number'),
    ('tools/soak', ['0'], 2, 'SECONDS must be a whole number'),
    ('tools/soak', ['3', 'abc'], 2, 'THREADS must be a whole number'),
    ('tools/soak', ['--plain', '3', '0'], 2, 'THREADS must be a whole number'),
    ('tools/soak', ['3', '8', '1'], 2, "unknown argument '1'"),
    ('tools/check', ['extra'], 2, "unknown argument 'extra'"),
    ('tools/demo', ['a.conf', 'b.conf'], 2, 'one scenario file'),
    ('tools/demo', ['no-such.conf'], 2, "no scenario file 'no-such.conf'"),
    ('tools/cross', ['sparc'], 2, "unknown target 'sparc'"),
    ('tools/bench', ['--benchmark_filter=x', 'extra'], 2, "unknown argument 'extra'"),
    ('tools/memcheck', ['--suite'], 2, '--suite needs a suite'),
    ('tools/abi', ['a', 'b'], 2, "unknown argument 'b'"),
    ('tools/camera-needs', ['a', 'b'], 2, "unknown argument 'b'"),
    ('tools/onvif-schemas', ['check'], 2, 'usage: tools/onvif-schemas'),
    ('tools/onvif-schemas', ['frobnicate', work], 2, 'usage: tools/onvif-schemas'),
    ('tools/spdx', ['frobnicate'], 2, 'usage: tools/spdx'),
]

# meson and ninja that fail at once, for a tool that would build.
stubs = os.path.join(work, 'bin')
os.mkdir(stubs)
for stub in ('meson', 'ninja', 'npm'):
    with open(os.path.join(stubs, stub), 'w') as f:
        f.write('#!/bin/sh\necho "bad_input.py: a tool started $0 $*" >&2\nexit 97\n')
    os.chmod(os.path.join(stubs, stub), 0o755)
tool_env = dict(os.environ, PATH=stubs + os.pathsep + os.environ['PATH'])
tool_env.pop('RIX_CHECK_SOAK_SECONDS', None)
tool_env.pop('RIX_CHECK_FUZZ_SECONDS', None)
# A schema folder checked against the project's sums: an empty one lacks
# every file; a copy of the real one (in the onvif configuration) passes,
# and fails once a file is gone and another changed.
cases.append(('tools/onvif-schemas', ['check', stubs], 1, 'missing: ver10/schema/onvif.xsd'))
schemas = os.environ.get('RIX_ONVIF_SCHEMAS')
if schemas and group == 'tools':
    damaged = os.path.join(work, 'schemas')
    shutil.copytree(schemas, damaged)
    os.remove(os.path.join(damaged, 'external', 'xml.xsd'))
    with open(os.path.join(damaged, 'ver10', 'deviceio.wsdl'), 'a') as f:
        f.write('\n')
    cases += [('tools/onvif-schemas', ['check', schemas], 0, 'all as kept'),
              ('tools/onvif-schemas', ['check', damaged], 1,
               'missing: external/xml.xsd\ndifferent: ver10/deviceio.wsdl\n')]

env_cases = [
    ('tools/check', [], 2, 'RIX_CHECK_SOAK_SECONDS must be a whole number', {'RIX_CHECK_SOAK_SECONDS': 'abc'}),
    ('tools/check', [], 2, 'RIX_CHECK_FUZZ_SECONDS must be a whole number', {'RIX_CHECK_FUZZ_SECONDS': '0'}),
]


def run(case):
    name, args, status, text, *extra = case
    if name.startswith('tools/') != (group == 'tools'):
        return None
    if name.startswith('tools/'):
        command = [os.path.join(source_root, name)] + args
        env = dict(tool_env, **(extra[0] if extra else {}))
    elif name in programs:
        command = wrapper + [programs[name]] + args
        env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=no_bus)
        env.pop('DBUS_STARTER_ADDRESS', None)
    else:
        return None  # not built in this configuration
    try:
        done = subprocess.run(command, env=env, cwd=work, capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired:
        return f'{name} {args}: still running after 60 s'
    output = done.stdout + done.stderr
    if done.returncode != status or text not in output:
        return (f'{name} {args}: exit {done.returncode}, expected {status} with {text!r}; it printed:\n'
                + output[-2000:])
    return None


def spdx_lines():
    """tools/spdx in a repository of its own: the files it lists, and the
    line it adds in each language's comment form."""
    repo = os.path.join(work, 'spdx')
    os.makedirs(os.path.join(repo, 'tools'))
    os.makedirs(os.path.join(repo, 'sub'))
    shutil.copy(os.path.join(source_root, 'tools', 'spdx'), os.path.join(repo, 'tools', 'spdx'))
    files = {
        'a.c': ('int a;\n', '/* SPDX-License-Identifier: MIT */\nint a;\n'),
        'b.py': ('#!/usr/bin/env python3\nprint()\n', '#!/usr/bin/env python3\n# SPDX-License-Identifier: MIT\nprint()\n'),
        'c.js': ('x();\n', '// SPDX-License-Identifier: MIT\nx();\n'),
        'sub/meson.build': ("project('x')\n", "# SPDX-License-Identifier: MIT\nproject('x')\n"),
        'd.h': ('// SPDX-License-Identifier: MIT\n', '// SPDX-License-Identifier: MIT\n'),
        'data.json': ('{}\n', '{}\n'),
    }
    for name, (before, _) in files.items():
        with open(os.path.join(repo, name), 'w') as f:
            f.write(before)
    subprocess.run(['git', 'init', '-q', repo], check=True)
    spdx = os.path.join(repo, 'tools', 'spdx')
    listed = subprocess.run([spdx, 'check'], capture_output=True, text=True)
    # The script itself carries the line.
    if listed.returncode != 1 or listed.stdout.split() != ['a.c', 'b.py', 'c.js', 'sub/meson.build']:
        return [f'tools/spdx check: exit {listed.returncode}, listed {listed.stdout.split()}']
    subprocess.run([spdx, 'add'], check=True, capture_output=True)
    failures = []
    for name, (_, after) in files.items():
        with open(os.path.join(repo, name)) as f:
            if f.read() != after:
                failures.append(f'tools/spdx add: {name} is not {after!r}')
    if subprocess.run([spdx, 'check'], capture_output=True).returncode != 0:
        failures.append('tools/spdx check: still failing after add')
    return failures


with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
    failures = [f for f in pool.map(run, cases + env_cases) if f]
if group == 'tools':
    failures += spdx_lines()
for failure in failures:
    print('FAIL', failure)
print(f'{group}: every case as expected' if not failures else f'{group}: {len(failures)} cases not as expected')
sys.exit(1 if failures else 0)
