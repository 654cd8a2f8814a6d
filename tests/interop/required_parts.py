#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What a request cannot do without, by the official ONVIF schemas.

    required_parts.py SCHEMA_FOLDER < requests.json

The input is a JSON list of request bodies, each one element with its
namespace declarations, valid by the schemas. For each, every element and
attribute inside it is left out in turn, and the schemas judge the rest:
prints a JSON list, one entry per input, of {"part": NAME, "body": TEXT} for
each that leaves an invalid request (what the service must refuse). Exits 1
if an input is not valid as it stands.
"""
import copy
import json
import sys
import xml.etree.ElementTree as ElementTree

import check_answers


def name(tag):
    """{uri}local as local (attributes are named with an @)."""
    return tag.rsplit('}', 1)[-1]


def without_each_part(root):
    """(part, tree) for each element and attribute below @root left out."""
    places = list(root.iter())
    for index, element in enumerate(places):
        for attribute in list(element.attrib):
            tree = copy.deepcopy(root)
            del list(tree.iter())[index].attrib[attribute]
            yield f'{name(element.tag)}@{name(attribute)}', tree
        for child_index, child in enumerate(element):
            tree = copy.deepcopy(root)
            holder = list(tree.iter())[index]
            holder.remove(holder[child_index])
            yield name(child.tag), tree


def main(argv):
    if len(argv) != 1:
        sys.stderr.write(__doc__)
        return 2
    schema = check_answers.load_schemas(argv[0])
    found = []
    for body in json.load(sys.stdin):
        root = ElementTree.fromstring(body)
        declaration = schema.maps.elements.get(root.tag)
        if declaration is None or not declaration.is_valid(root):
            print(f'required_parts.py: not a valid request: {body}', file=sys.stderr)
            return 1
        found.append([{'part': part, 'body': ElementTree.tostring(tree, encoding='unicode')}
                      for part, tree in without_each_part(root) if not declaration.is_valid(tree)])
    json.dump(found, sys.stdout)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
