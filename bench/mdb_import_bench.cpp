// vendrox-admin import-mdb on a generated practice of 10,000 persons with their raw scores, the demo norm set and
// two users, read through the mdbtools stand-ins of the tests (which print prepared mdb-export output). The floor
// is the dry run of the same import in the same run (the tools, parsing and every check, nothing written); the
// difference is the writing. Target: the whole import under 10 s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "records/mdb_import.h"
#include "scoring/test_record.h"
#include "store/demo_norms.h"
#include "support/messenger.h"

namespace {

using namespace vendrox;

constexpr int kPersons = 10000;
constexpr int kSamples = 3;
constexpr double kTargetSeconds = 10.0;

void writePractice(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder / "practice");
    std::ofstream(folder / "practice.mdb") << "stand-in\n";
    auto table = [&](const char* name) { return std::ofstream(folder / "practice" / (std::string(name) + ".csv")); };

    std::ofstream person = table("TESTPERSON");
    person << "ID,NAMN,ADRESS,TELEFON,NATIONALITET,HOMELANGUAGE,UTBILDNING,TESTAD_VID,TESTLEDARE,SEX,AGE,TESTDATE,"
              "BORNDATE,HANDEDNESS,OTHER\n";
    std::ofstream test = table("TESTDATA");
    test << "PERSONALDATA_ID,TD_TESTDATE";
    for (int field : kRawFieldsInDbOrder)
        test << ',' << kRawFields[static_cast<size_t>(field)].column;
    test << '\n';
    std::mt19937 random(4711);
    char born[32];
    for (int id = 1; id <= kPersons; ++id) {
        std::snprintf(born, sizeof born, "%04d-%02d-%02d 00:00:00", 1916 + static_cast<int>(random() % 73),
                      1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
        person << id << ",\"Testperson Ødegård " << id << "\",\"Storgata " << id % 200
               << "\n0155 Oslo\",\"22 00 00 00\",\"Norsk\",\"Norsk\",\"Høgskole\",\"Tromsø\",\"Leder\"," << 1 + id % 2
               << ",0,\"2005-06-15 00:00:00\",\"" << born << "\"," << id % 5
               << (id % 3 ? ",NULL\n" : ",\"Sa \"\"ja\"\"\"\n");
        test << id << ",\"2005-06-15 00:00:00\"";
        for (int field : kRawFieldsInDbOrder) {
            const RawFieldInfo& info = kRawFields[static_cast<size_t>(field)];
            const int32_t value = random() % 15 == 0
                                      ? MissingScore
                                      : info.minValid + static_cast<int32_t>(random() % (info.maxValid + 1));
            test << ',' << value;
        }
        test << '\n';
    }
    table("NAMEID") << "RECNO,IDNOW\n1," << kPersons << '\n';
    table("SEC") << "USERID,PASSWORD\n\"anne\",\"hemmelig\"\n\"bjørn\",\"passord\"\n";

    const DemoNormSet norms = generateDemoNorms();
    std::ofstream normer = table("NORMER");
    normer << "NORMGRUPP,DELSKALA,DELGRUPP";
    for (int k = 1; k <= 19; ++k)
        normer << ",S" << k;
    normer << '\n';
    for (const DemoNormRow& row : norms.norms) {
        normer << "\"Standardgrupp\",\"" << row.measureKey << "\",\"" << row.subgroupKey << '"';
        for (int32_t s : row.thresholds)
            normer << ',' << s;
        normer << '\n';
    }
    std::ofstream index = table("INDEX_NORMER");
    index << "NORMGRUPP,INDEX,SKAL,IK,PERC,KONF_LOW90,KONF_HIGH90,KONF_LOW95,KONF_HIGH95\n";
    for (const DemoIndexRow& row : norms.indexes)
        index << "\"Standardgrupp\",\"" << row.indexKey << "\"," << row.sum << ',' << row.IK << ',' << row.PERC << ','
              << row.KONF_LOW90 << ',' << row.KONF_HIGH90 << ',' << row.KONF_LOW95 << ',' << row.KONF_HIGH95 << '\n';
    const char* keys[] = {"HIK", "VIK", "PIK"};
    for (size_t t = 0; t < 3; ++t) {
        std::ofstream prediction = table(("B" + std::to_string(t + 1)).c_str());
        prediction << keys[t] << ",OAM,OVM,OM,FAM,FVM,FAI,GM,AM\n";
        for (const DemoPredictionRow& row : norms.predictions[t]) {
            prediction << row.iq;
            for (int32_t s : row.scores)
                prediction << ',' << s;
            prediction << '\n';
        }
    }
}

double timeImport(const std::filesystem::path& folder, bool dryRun, int sample)
{
    MdbImportOptions options;
    options.sourcePath = (folder / "practice.mdb").string();
    options.targetPath = (folder / ("Vendrox-" + std::to_string(sample) + ".db")).string();
    options.toolsFolder = VENDROX_MDBTOOLS_STANDINS;
    options.dryRun = dryRun;
    StderrMessenger messenger("bench: ");
    MdbImportReport report;
    const auto start = std::chrono::steady_clock::now();
    if (!ImportMdb(options, messenger, report))
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    char pattern[] = "/tmp/vendrox-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    writePractice(folder);

    std::vector<double> full, floor;
    for (int s = 0; s < kSamples; ++s) {
        const double f = timeImport(folder, true, s);
        const double t = timeImport(folder, false, s);
        if (f < 0 || t < 0) {
            std::fprintf(stderr, "bench: the import failed\n");
            return 1;
        }
        floor.push_back(f);
        full.push_back(t);
    }
    const double seconds = median(full);
    const double reading = median(floor);
    std::printf("import-mdb of %d generated persons with raw scores and the demo norms (median of %d runs):\n",
                kPersons, kSamples);
    std::printf("  whole import              %8.3f s  (target under %.0f s: %s)\n", seconds, kTargetSeconds,
                seconds < kTargetSeconds ? "met" : "NOT met");
    std::printf("  floor: dry run            %8.3f s  (tools, parsing and every check; nothing written)\n", reading);
    std::printf("  writing alone             %8.3f s  (ratio whole / floor %.2f)\n", seconds - reading,
                seconds / std::max(reading, 1e-9));
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
