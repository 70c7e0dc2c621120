#!/usr/bin/env bash
# Writes fuzz/scene.dict: the names of the scene-data format (object keys, reference keys, asset kinds),
# every registered component, field and operation name, the layers and tags of the settings, the template
# names, and the bits of YAML syntax that hold them together. Run it again when components change.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
{
  echo "# Names of the scene-data format, for the fuzzers of scene, template, settings, scene-list and asset files."
  echo "# Written by fuzz/make_dict.sh."
  for w in objects name id tag layer active transform position rotation scale components children template \
           overrides object component enabled layers tags ignoreCollisions gravity fixedTimestep scenes file \
           primitive size vertices triangles box sphere capsule plane quad true false null '~' inf -inf .inf \
           Untagged; do
    printf '"%s"\n' "$w"
  done
  for w in ': ' '- ' '[' ']' '{' '}' ', ' '.' '/' '"' "'" '&a' '*a' '<<' '!!str' '---' '...' '#' '|' '>' '? '; do
    printf '"%s"\n' "$(printf '%s' "$w" | sed 's/\\/\\\\/g; s/"/\\"/g')"
  done
  grep -rhoE 'PECK_COMPONENT(_NAMED)?\([A-Za-z_0-9]+(, "[A-Za-z_0-9]+")?' "$root/src" |
    sed -E 's/.*"([A-Za-z_0-9]+)"$/\1/; s/.*\(//'
  grep -rhoE '\.(Field|Operation)\("[A-Za-z_0-9]+"' "$root/src" | sed -E 's/.*\("//; s/"$//'
  grep -rhoE 'PECK_ASSET_KIND\([A-Za-z_0-9]+' "$root/src" | sed -E 's/.*\(//'
  sed -nE 's/^  [0-9]+: (.*)$/\1/p; s/^  - ([A-Za-z]+)$/\1/p' "$root/content/settings.yaml"
  for f in "$root"/content/templates/*.yaml; do basename "$f" .yaml; done
} | awk '!seen[$0]++' | sed -E '/^("|#)/!{s/.*/"&"/}' > "$root/fuzz/scene.dict"
echo "fuzz/scene.dict: $(grep -vc '^#' "$root/fuzz/scene.dict") entries"
