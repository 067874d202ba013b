#!/usr/bin/env bash
# Checks which folder of src/ may include which. A folder below may not
# include a folder above it: the platform layer and the shared texts know
# nothing of the engine, the wizard or the commands, so each can be built,
# faked and tested without them. Prints every include that breaks a rule.
set -uo pipefail
cd "$(dirname "$0")/.."

# FOLDER: the folders of src/ it may include (itself always). The engine
# reads the package (bootstrap) and the component and deferred-property
# tables (installer) as data; it owns the interfaces the wizard implements.
# The subsystems that act on the machine include nothing of the wizard.
rules=(
  "common:"
  "platform:common"
  "engine:common platform bootstrap installer"
  "wizard:common platform engine"
  "installer:common platform bootstrap engine media"
  "media:common platform bootstrap engine archive actions"
  "actions:common platform engine media"
)

status=0
for rule in "${rules[@]}"; do
  folder=${rule%%:*}
  allowed=" $folder ${rule#*:} "
  while IFS=: read -r file line include; do
    target=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^/"]*\)\/.*/\1/p' <<<"$include")
    [ -n "$target" ] || continue
    [ -d "src/$target" ] || continue
    case $allowed in
      *" $target "*) ;;
      *) echo "$file:$line: src/$folder may not include src/$target: $include"; status=1 ;;
    esac
  done < <(grep -rn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "src/$folder")
done
[ $status -eq 0 ] && echo "layers: every include of src/ keeps to its layer"
exit $status
