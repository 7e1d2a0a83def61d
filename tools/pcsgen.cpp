// Writes pcs.csv, the list of projected coordinate systems that the
// coordinate-system chooser reads: "EPSG,Name", a line naming the source,
// then "code,name" for every non-deprecated EPSG projected system in
// ascending code order. The reader knows no quoting, so commas in names
// become ";".
#include <proj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// Exits with 2 on wrong arguments, 1 when the query finds nothing or the output cannot be written,
// and 0 otherwise.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: krz_pcsgen <folder holding proj.db> <output csv>\n");
        return 2;
    }
    PJ_CONTEXT *ctx = proj_context_create();
    const char *paths[] = {argv[1]};
    proj_context_set_search_paths(ctx, 1, paths);

    PROJ_CRS_LIST_PARAMETERS *params = proj_get_crs_list_parameters_create();
    PJ_TYPE types[] = {PJ_TYPE_PROJECTED_CRS};
    // params only borrows this local array, which therefore has to outlive the query below.
    params->types = types;
    params->typesCount = 1;
    params->allow_deprecated = 0;

    int count = 0;
    PROJ_CRS_INFO **list = proj_get_crs_info_list_from_database(ctx, "EPSG", params, &count);
    proj_get_crs_list_parameters_destroy(params);
    if (list == nullptr || count == 0) {
        std::fprintf(stderr, "krz_pcsgen: no projected systems found in %s/proj.db\n", argv[1]);
        proj_context_destroy(ctx);
        return 1;
    }

    std::vector<std::pair<long, std::string>> rows;
    for (int i = 0; i < count; ++i) {
        const PROJ_CRS_INFO *info = list[i];
        if (info->deprecated || info->code == nullptr || info->name == nullptr) {
            continue;
        }
        char *end = nullptr;
        long code = std::strtol(info->code, &end, 10);
        // Keeps a code only if strtol consumed all of it: "2154" passes, while "2154a" and an
        // empty code are skipped.
        if (end == info->code || *end != '\0') {
            continue;
        }
        std::string name = info->name;
        std::replace(name.begin(), name.end(), ',', ';');
        // A line break inside a name would split its row in two.
        std::replace(name.begin(), name.end(), '\n', ' ');
        rows.emplace_back(code, name);
    }
    // rows holds its own copies of the names, so the list can go before anything is written.
    proj_crs_info_list_destroy(list);
    proj_context_destroy(ctx);
    // Pairs sort by code, then name. That puts equal codes side by side, as std::unique needs, and
    // the alphabetically first name is the one kept.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const auto &a, const auto &b) { return a.first == b.first; }),
               rows.end());

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << "EPSG,Name\n";
    out << "Source,EPSG registry of PROJ " << proj_info().version << "\n";
    for (const auto &row : rows) {
        out << row.first << ',' << row.second << '\n';
    }
    // Closing flushes the buffer, so the check below also catches errors that surface only then,
    // such as a full disk, besides a failed open.
    out.close();
    if (!out) {
        std::fprintf(stderr, "krz_pcsgen: could not write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
