#!/usr/bin/env bash
# Includes between the source folders run one way: the signal-processing folders know
# nothing of the processor, the state files or the editor; the processor and the state
# files know nothing of the editor; the graph reaches the editor's pixel machinery only
# through its plot canvas. Prints every include against that direction.
set -euo pipefail
source_dir="${1:?usage: check_include_direction.sh SOURCE_DIR}"

# folder -> folders it must not include from
declare -A forbidden=(
    [eq]="processor state editor"
    [phase]="processor state editor"
    [analysis]="processor state editor"
    [state]="editor"
    [processor]="editor"
    [platform]="eq phase analysis processor state editor"
)

status=0
for folder in "${!forbidden[@]}"; do
    [ -d "$source_dir/$folder" ] || continue
    for target in ${forbidden[$folder]}; do
        while IFS= read -r hit; do
            echo "include against the direction: $hit (source/$folder must not include source/$target)"
            status=1
        done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]$target/" "$source_dir/$folder" || true)
    done
done
while IFS= read -r hit; do
    echo "include past the plot canvas: $hit (source/editor/graph may include only render/PlotCanvas.h from render)"
    status=1
done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<](editor/|\.\./)?render/" "$source_dir/editor/graph" 2>/dev/null \
             | grep -vE "render/PlotCanvas\.h[\">]" || true)

[ "$status" -eq 0 ] && echo "includes run one way"
exit "$status"
