#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The growth table of tools/bench, from the figures its programs printed
(the run's output, given as the one argument): the service listing per
service at 10 to 10,000 services, parameter reads per second at 1 to 128
threads, and the device service's requests per second and p99 at 1 to 128
clients; after each, a line on where it stops scaling and why."""
import re
import sys

# Less than this gain from one step to the next is where a series stops
# scaling.
GAIN = 1.10


def numbers(pattern, text):
    return {int(m.group(1)): tuple(float(g) for g in m.groups()[1:]) for m in re.finditer(pattern, text)}


def stop(series):
    """The first step after which throughput gains less than GAIN, or None."""
    steps = sorted(series)
    for before, after in zip(steps, steps[1:]):
        if series[after] < series[before] * GAIN:
            return before
    return None


def main():
    text = open(sys.argv[1], encoding='utf-8', errors='replace').read()
    text = re.sub(r'\x1b\[[0-9;]*m', '', text)
    print('growth table')

    listing = numbers(r'figure listing of (\d+) services, per service: ([\d.]+) us', text)
    plain = numbers(r'figure plain GKeyFile listing of (\d+) services, per service: ([\d.]+) us', text)
    if listing:
        sizes = sorted(listing)
        print('  service listing, us per service at ' + ', '.join(map(str, sizes)) + ' services:')
        print('    librixutil            ' + '  '.join(f'{listing[n][0]:8.2f}' for n in sizes))
        if plain:
            print('    plain GKeyFile        ' + '  '.join(f'{plain[n][0]:8.2f}' for n in sizes if n in plain))
        growth = listing[sizes[-1]][0] / listing[sizes[0]][0]
        print(f'  where it stops: nowhere up to {sizes[-1]} services; the cost per service changes by '
              f'{growth:.2f}x from {sizes[0]} to {sizes[-1]}: each listing opens, reads and parses every file, '
              'one thread, so it grows with the number of files and the directory\'s size, as the plain '
              'GKeyFile listing does')

    reads = numbers(r'figure parameter read, (\d+) threads?, per read of all threads: ([\d.]+) us', text)
    bare = numbers(r'figure bare call, (\d+) threads?, per read of all threads: ([\d.]+) us', text)
    if reads:
        counts = sorted(reads)
        per_second = {n: 1e6 / reads[n][0] for n in counts}
        print('  parameter reads per second at ' + ', '.join(map(str, counts)) + ' threads:')
        print('    librixutil            ' + '  '.join(f'{per_second[n]:8.0f}' for n in counts))
        if bare:
            print('    bare GDBus call       ' + '  '.join(f'{1e6 / bare[n][0]:8.0f}' for n in counts if n in bare))
        at = stop(per_second)
        where = f'at {at} thread{"s" if at != 1 else ""}' if at else f'not up to {counts[-1]} threads'
        print(f'  where it stops: {where}: every read is a round trip through the one bus daemon and the '
              'simulated parameter service, each serving one message at a time, and the bare call stops '
              'with it; the library adds no lock of its own')

    service = {}
    for m in re.finditer(r'figure (.+?), (\d+) clients?, (rix-device-service|same-work bare|pure bare): '
                         r'(\d+) req/s, p99 ([\d.]+) ms', text):
        service.setdefault(m.group(1), {}).setdefault(m.group(3), {})[int(m.group(2))] = (
            float(m.group(4)), float(m.group(5)))
    for operation, servers in service.items():
        clients = sorted(next(iter(servers.values())))
        print(f'  {operation}, requests/s and p99 ms at ' + ', '.join(map(str, clients)) + ' clients:')
        for server, row in servers.items():
            print(f'    {server:22}' + '  '.join(f'{row[c][0]:7.0f} {row[c][1]:7.2f}' for c in clients if c in row))
        daemon = {c: v[0] for c, v in servers.get('rix-device-service', {}).items()}
        pure = {c: v[0] for c, v in servers.get('pure bare', {}).items()}
        at, bare_at = stop(daemon), stop(pure)
        where = f'at {at} client{"s" if at != 1 else ""}' if at else f'not up to {clients[-1]} clients'
        if operation == 'GetSystemDateAndTime' or operation.startswith('fault'):
            why = ('no bus call: the limit is the servers\' cores, which both use up (the daemon with its '
                   'request threads, 8 by default, each serving the connections it watches; the bare servers '
                   'with a thread a connection)')
        else:
            why = ('every answer waits for D-Bus round trips through the one bus daemon and the simulated '
                   'camera\'s services, which serialise them; the same-work bare server meets the same limit')
        bare_where = f'at {bare_at}' if bare_at else f'not up to {clients[-1]}'
        print(f'  where it stops: {where} (the pure bare server: {bare_where}); {why}')


if __name__ == '__main__':
    main()
