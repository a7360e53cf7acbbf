// Command, control and dialog ids, as the menus, buttons and dialogs know them.
#pragma once

namespace kivo::ids {

// File menu (framework commands)
constexpr int kFileNew = 57600;
constexpr int kFileOpen = 57601;
// The ids are not consecutive: 57602 is passed over here, so an id cannot be had by counting on
// from its neighbour.
constexpr int kFileSave = 57603;
constexpr int kFileSaveAs = 57604;
constexpr int kFileMru1 = 57616;
constexpr int kAppAbout = 57664;
constexpr int kAppExit = 57665;

// Edit, jump and help menus
constexpr int kSetBaseIpp = 32772;
constexpr int kDeleteIpp = 32775;
constexpr int kGameInfo = 32788;
// Start and end have the same three commands in the same order, each end id being the start id
// plus 3: 32790 and 32793 set, 32791 and 32794 clear, 32792 and 32795 jump.
constexpr int kSetStart = 32790;
constexpr int kClearStart = 32791;
constexpr int kJumpToStart = 32792;
constexpr int kSetEnd = 32793;
constexpr int kClearEnd = 32794;
constexpr int kJumpToEnd = 32795;
constexpr int kExportSgf = 32796;
constexpr int kSetAdditionalIpp = 32798;
constexpr int kSelectProcessing = 32799;
constexpr int kLastMove = 32801;
constexpr int kFirstImage = 32806;
constexpr int kLastImage = 32807;
constexpr int kPreviousIpp = 32808;
constexpr int kNextIpp = 32809;
constexpr int kShowPhotoFolder = 32814;
constexpr int kDeleteAllMoves = 32817;
constexpr int kDeleteMovesFromHere = 32818;
// Beyond the menus of old: the automatic recording.
constexpr int kAutoRecord = 32900;
// This group runs from 32900 to 32905, clear of the menu ids above, which end at 32818.
constexpr int kNewFromVideo = 32901;
constexpr int kShowReviewList = 32902;
constexpr int kOperationGuide = 32903;
constexpr int kLiveRecord = 32904;
constexpr int kStopLiveRecord = 32905;

// Controls of the main view
constexpr int kImageList = 2001;
// The controls run without a gap from 2001 to 2017, far below the command ids, so a number is
// either a control or a command and not both.
constexpr int kNextButton = 2002;
constexpr int kBackButton = 2003;
constexpr int kNextUslButton = 2004;
constexpr int kSelUslButton = 2005;
constexpr int kClearButton = 2006;
constexpr int kStartButton = 2007;
constexpr int kEndButton = 2008;
constexpr int kIppNextButton = 2009;
constexpr int kIppBackButton = 2010;
constexpr int kLineNextButton = 2011;
constexpr int kLineBackButton = 2012;
constexpr int kPositionSlider = 2013;
constexpr int kChangesCheck = 2014;
constexpr int kMoveOrderCheck = 2015;
constexpr int kPlayedCheck = 2016;
constexpr int kGridCheck = 2017;
// The status ids leave gaps: 2018, 2019, 2021 and 2022 have no name in this header.
constexpr int kStatusPosition = 2020;
constexpr int kStatusRangeCounts = 2023;
constexpr int kStatusAllCounts = 2024;

}  // namespace kivo::ids
