/*
 * Ties the enumeration's numbers to the service identifiers and, for achievements counted in
 * steps, to their step totals. Of uses an enumerator's number as an index into All, so the
 * enumeration and the list in All must keep the same order. The achievement rules use the string
 * constants directly, and IncrementalAchievements is keyed by the same strings. A new achievement
 * needs an enumerator, a constant, an entry in All and, if it counts steps, an entry in the map.
 */
#pragma once
// The service identifiers of the game's 35 achievements (issued by the game service; the
// service's side of them is assets/services/catalogue.json) and the enumeration of their names.
#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace com::quennerbolt::morvantis {

// The numbers are positions in AchievementId::All, so they must run from 0 without gaps, and a
// value inserted in the middle needs its identifier at the same place there.
enum class Achievements : int32_t {
  SinglePlayerMaster = 0,
  NailedThatCoin = 1,
  Victory = 2,
  ZeroedIn = 3,
  TurnAround = 4,
  FiveIsAMagicNumber = 5,
  Fifth = 6,
  Tenth = 7,
  Twentieth = 8,
  Fiftieth = 9,
  Centennial = 10,
  FiveInARow = 11,
  HighFive = 12,
  HighTen = 13,
  NotThatEasyHuh = 14,
  TieBreaker = 15,
  ShootOut = 16,
  ShootOutMaster = 17,
  NailedItMyFriend = 18,
  NowWereQuits = 19,
  IOweYouOne = 20,
  HowRout = 21,
  HowLong = 22,
  ILoveThatDolphin = 23,
  OwnNo = 24,
  Flipped = 25,
  AllBetsAreOff = 26,
  WoodYouNailThatCoin = 27,
  OneTouch = 28,
  PullAFifty = 29,
  PullAHundred = 30,
  PullATovrasco = 31,
  PullABelquino = 32,
  PullAAmbrel = 33,
  // 34 is the highest index of the 35-element array in All; a further enumerator needs a larger
  // array too.
  GotSomeMileage = 34,
};

class AchievementId {
 public:
  // Counts 700 steps: MasterRule adds twice the weight of each completed dependency, and its 28
  // weights sum to 350.
  static inline const std::string SinglePlayerMaster = "QbGnswph8PRvQSuEqc";
  static inline const std::string NailedThatCoin = "QbTdr3ZZx6HQO35UWz";
  static inline const std::string Victory = "QbQXzoohJKjqqRKApE";
  static inline const std::string ZeroedIn = "QbHmVBFRN2YZl7c5mG";
  static inline const std::string TurnAround = "Qb3pr4HllooXL3Gv3f";
  static inline const std::string FiveIsAMagicNumber = "QbgrMRcnNfzSgQGH0F";
  static inline const std::string Fifth = "QbRRHBKvaHrhlFberK";
  static inline const std::string Tenth = "QbiYdTfdbam0GQeZPc";
  static inline const std::string Twentieth = "Qb3n8fEkJftRkcB0tZ";
  static inline const std::string Fiftieth = "Qb8bBWtkX8eQWThMCo";
  static inline const std::string Centennial = "QbjezQGYGCMTBAlgSh";
  static inline const std::string FiveInARow = "Qb7zWQHC9JxMAOQ3gQ";
  static inline const std::string HighFive = "QbLPNmr6VSuw5XCj6m";
  static inline const std::string HighTen = "Qbv8ywKgp1MXfYP9Yi";
  static inline const std::string NotThatEasyHuh = "Qbjx6Uf68nCPp7bexV";
  static inline const std::string TieBreaker = "QbFQzGIMDs7JNQfcIi";
  static inline const std::string ShootOut = "Qb5YDyGQtXibaIcOFJ";
  static inline const std::string ShootOutMaster = "QbzuLJBq6Op3q0W7mq";
  static inline const std::string NailedItMyFriend = "Qb0jtCkadR9eU7E3XD";
  static inline const std::string NowWereQuits = "Qbrp7pi0G63Eb1H3D1";
  static inline const std::string IOweYouOne = "Qbp7KEAyrTCIY4lJA4";
  static inline const std::string HowRout = "Qbcdy3fthBSFRPSrlp";
  static inline const std::string HowLong = "QbgAjyPuA7W5H2HZYc";
  static inline const std::string ILoveThatDolphin = "QbSWu7VBQIS9kzxtT9";
  static inline const std::string OwnNo = "QbNhl15cB5pEcVkYym";
  static inline const std::string Flipped = "QbbQrw9aMyBY3tePY0";
  static inline const std::string AllBetsAreOff = "QbhHwO0PMQ23EPyFd3";
  static inline const std::string WoodYouNailThatCoin = "QbqjDBMrzrmpSxbdO5";
  static inline const std::string OneTouch = "QbvEoEttLtXdsMYGmX";
  static inline const std::string PullAFifty = "QbeNwrWVfi1TDLnodI";
  static inline const std::string PullAHundred = "Qb520Re5TiDJDhBrTf";
  static inline const std::string PullATovrasco = "QbXoSXq9vLIzBNgxEI";
  static inline const std::string PullABelquino = "Qb4lO53T2Zle0mzWLW";
  static inline const std::string PullAAmbrel = "QbP23joWV0hbHACT35";
  // Counts 7004 steps; GetSomeMileageRule adds 2 at a time, so 3502 additions fill it from zero.
  static inline const std::string GotSomeMileage = "QbRKTMzyMHg2vO7YSm";

  // Steps of each incremental achievement, by identifier.
  static inline const std::map<std::string, int32_t> IncrementalAchievements = {
      {SinglePlayerMaster, 700}, {Fifth, 5},          {Tenth, 10},
      {Twentieth, 20},           {Fiftieth, 50},      {Centennial, 100},
      {PullAFifty, 50},          {PullAHundred, 100}, {PullATovrasco, 200},
      {PullABelquino, 500},      {PullAAmbrel, 1000}, {GotSomeMileage, 7004},
  };

  // Every identifier, in the order of the enumeration.
  static const std::array<std::string, 35>& All() {
    // Built on the first call from copies of the constants above; C++ makes this initialisation
    // thread-safe. A 36th entry fails to compile, but a left-out one compiles: the identifiers
    // after it move down by one and the last element is an empty string.
    static const std::array<std::string, 35> all = {
        SinglePlayerMaster,
        NailedThatCoin,
        Victory,
        ZeroedIn,
        TurnAround,
        FiveIsAMagicNumber,
        Fifth,
        Tenth,
        Twentieth,
        Fiftieth,
        Centennial,
        FiveInARow,
        HighFive,
        HighTen,
        NotThatEasyHuh,
        TieBreaker,
        ShootOut,
        ShootOutMaster,
        NailedItMyFriend,
        NowWereQuits,
        IOweYouOne,
        HowRout,
        HowLong,
        ILoveThatDolphin,
        OwnNo,
        Flipped,
        AllBetsAreOff,
        WoodYouNailThatCoin,
        OneTouch,
        PullAFifty,
        PullAHundred,
        PullATovrasco,
        PullABelquino,
        PullAAmbrel,
        GotSomeMileage,
    };
    return all;
  }
  // The index is not range-checked, so only declared enumerators may be passed. For example,
  // HighFive is 12 and element 12 holds its identifier. The reference points into the static
  // array, so callers need not copy it.
  static const std::string& Of(Achievements a) { return All()[static_cast<size_t>(a)]; }
};

}  // namespace com::quennerbolt::morvantis
