# The drilling dialog's pictures: the hole diagrams and focus highlights (13000 to 13935),
# the hole-feature pictures (14101 to 14836), the switches 3301/3401 and 3303/3403 and the
# empty diagram 3305, drawn by drill/make_drill_images.py.

resource 'PICT' (3301) {
	"drill/3301.png"
};

resource 'PICT' (3303) {
	"drill/3303.png"
};

resource 'PICT' (3305) {
	"drill/3305.png"
};

resource 'PICT' (3401) {
	"drill/3401.png"
};

resource 'PICT' (3403) {
	"drill/3403.png"
};

resource 'PICT' (13000) {
	"drill/13000.png"
};

resource 'PICT' (13001) {
	"drill/13001.png"
};

resource 'PICT' (13002) {
	"drill/13002.png"
};

resource 'PICT' (13003) {
	"drill/13003.png"
};

resource 'PICT' (13004) {
	"drill/13004.png"
};

resource 'PICT' (13005) {
	"drill/13005.png"
};

resource 'PICT' (13006) {
	"drill/13006.png"
};

resource 'PICT' (13007) {
	"drill/13007.png"
};

resource 'PICT' (13010) {
	"drill/13010.png"
};

resource 'PICT' (13050) {
	"drill/13050.png"
};

resource 'PICT' (13060) {
	"drill/13060.png"
};

resource 'PICT' (13100) {
	"drill/13100.png"
};

resource 'PICT' (13110) {
	"drill/13110.png"
};

resource 'PICT' (13150) {
	"drill/13150.png"
};

resource 'PICT' (13160) {
	"drill/13160.png"
};

resource 'PICT' (13700) {
	"drill/13700.png"
};

resource 'PICT' (13701) {
	"drill/13701.png"
};

resource 'PICT' (13702) {
	"drill/13702.png"
};

resource 'PICT' (13703) {
	"drill/13703.png"
};

resource 'PICT' (13704) {
	"drill/13704.png"
};

resource 'PICT' (13705) {
	"drill/13705.png"
};

resource 'PICT' (13706) {
	"drill/13706.png"
};

resource 'PICT' (13707) {
	"drill/13707.png"
};

resource 'PICT' (13710) {
	"drill/13710.png"
};

resource 'PICT' (13750) {
	"drill/13750.png"
};

resource 'PICT' (13760) {
	"drill/13760.png"
};

resource 'PICT' (13775) {
	"drill/13775.png"
};

resource 'PICT' (13785) {
	"drill/13785.png"
};

resource 'PICT' (13800) {
	"drill/13800.png"
};

resource 'PICT' (13810) {
	"drill/13810.png"
};

resource 'PICT' (13825) {
	"drill/13825.png"
};

resource 'PICT' (13835) {
	"drill/13835.png"
};

resource 'PICT' (13850) {
	"drill/13850.png"
};

resource 'PICT' (13860) {
	"drill/13860.png"
};

resource 'PICT' (13875) {
	"drill/13875.png"
};

resource 'PICT' (13885) {
	"drill/13885.png"
};

resource 'PICT' (13925) {
	"drill/13925.png"
};

resource 'PICT' (13935) {
	"drill/13935.png"
};

resource 'PICT' (14101) {
	"drill/14101.png"
};

resource 'PICT' (14102) {
	"drill/14102.png"
};

resource 'PICT' (14103) {
	"drill/14103.png"
};

resource 'PICT' (14104) {
	"drill/14104.png"
};

resource 'PICT' (14105) {
	"drill/14105.png"
};

resource 'PICT' (14106) {
	"drill/14106.png"
};

resource 'PICT' (14131) {
	"drill/14131.png"
};

resource 'PICT' (14132) {
	"drill/14132.png"
};

resource 'PICT' (14133) {
	"drill/14133.png"
};

resource 'PICT' (14134) {
	"drill/14134.png"
};

resource 'PICT' (14135) {
	"drill/14135.png"
};

resource 'PICT' (14136) {
	"drill/14136.png"
};

resource 'PICT' (14151) {
	"drill/14151.png"
};

resource 'PICT' (14152) {
	"drill/14152.png"
};

resource 'PICT' (14153) {
	"drill/14153.png"
};

resource 'PICT' (14154) {
	"drill/14154.png"
};

resource 'PICT' (14155) {
	"drill/14155.png"
};

resource 'PICT' (14156) {
	"drill/14156.png"
};

resource 'PICT' (14181) {
	"drill/14181.png"
};

resource 'PICT' (14182) {
	"drill/14182.png"
};

resource 'PICT' (14183) {
	"drill/14183.png"
};

resource 'PICT' (14184) {
	"drill/14184.png"
};

resource 'PICT' (14185) {
	"drill/14185.png"
};

resource 'PICT' (14186) {
	"drill/14186.png"
};

resource 'PICT' (14201) {
	"drill/14201.png"
};

resource 'PICT' (14202) {
	"drill/14202.png"
};

resource 'PICT' (14203) {
	"drill/14203.png"
};

resource 'PICT' (14204) {
	"drill/14204.png"
};

resource 'PICT' (14205) {
	"drill/14205.png"
};

resource 'PICT' (14206) {
	"drill/14206.png"
};

resource 'PICT' (14231) {
	"drill/14231.png"
};

resource 'PICT' (14232) {
	"drill/14232.png"
};

resource 'PICT' (14233) {
	"drill/14233.png"
};

resource 'PICT' (14234) {
	"drill/14234.png"
};

resource 'PICT' (14235) {
	"drill/14235.png"
};

resource 'PICT' (14236) {
	"drill/14236.png"
};

resource 'PICT' (14301) {
	"drill/14301.png"
};

resource 'PICT' (14302) {
	"drill/14302.png"
};

resource 'PICT' (14303) {
	"drill/14303.png"
};

resource 'PICT' (14304) {
	"drill/14304.png"
};

resource 'PICT' (14305) {
	"drill/14305.png"
};

resource 'PICT' (14306) {
	"drill/14306.png"
};

resource 'PICT' (14331) {
	"drill/14331.png"
};

resource 'PICT' (14332) {
	"drill/14332.png"
};

resource 'PICT' (14333) {
	"drill/14333.png"
};

resource 'PICT' (14334) {
	"drill/14334.png"
};

resource 'PICT' (14335) {
	"drill/14335.png"
};

resource 'PICT' (14336) {
	"drill/14336.png"
};

resource 'PICT' (14601) {
	"drill/14601.png"
};

resource 'PICT' (14602) {
	"drill/14602.png"
};

resource 'PICT' (14603) {
	"drill/14603.png"
};

resource 'PICT' (14604) {
	"drill/14604.png"
};

resource 'PICT' (14605) {
	"drill/14605.png"
};

resource 'PICT' (14606) {
	"drill/14606.png"
};

resource 'PICT' (14631) {
	"drill/14631.png"
};

resource 'PICT' (14632) {
	"drill/14632.png"
};

resource 'PICT' (14633) {
	"drill/14633.png"
};

resource 'PICT' (14634) {
	"drill/14634.png"
};

resource 'PICT' (14635) {
	"drill/14635.png"
};

resource 'PICT' (14636) {
	"drill/14636.png"
};

resource 'PICT' (14651) {
	"drill/14651.png"
};

resource 'PICT' (14652) {
	"drill/14652.png"
};

resource 'PICT' (14653) {
	"drill/14653.png"
};

resource 'PICT' (14654) {
	"drill/14654.png"
};

resource 'PICT' (14655) {
	"drill/14655.png"
};

resource 'PICT' (14656) {
	"drill/14656.png"
};

resource 'PICT' (14681) {
	"drill/14681.png"
};

resource 'PICT' (14682) {
	"drill/14682.png"
};

resource 'PICT' (14683) {
	"drill/14683.png"
};

resource 'PICT' (14684) {
	"drill/14684.png"
};

resource 'PICT' (14685) {
	"drill/14685.png"
};

resource 'PICT' (14686) {
	"drill/14686.png"
};

resource 'PICT' (14701) {
	"drill/14701.png"
};

resource 'PICT' (14702) {
	"drill/14702.png"
};

resource 'PICT' (14703) {
	"drill/14703.png"
};

resource 'PICT' (14704) {
	"drill/14704.png"
};

resource 'PICT' (14705) {
	"drill/14705.png"
};

resource 'PICT' (14706) {
	"drill/14706.png"
};

resource 'PICT' (14731) {
	"drill/14731.png"
};

resource 'PICT' (14732) {
	"drill/14732.png"
};

resource 'PICT' (14733) {
	"drill/14733.png"
};

resource 'PICT' (14734) {
	"drill/14734.png"
};

resource 'PICT' (14735) {
	"drill/14735.png"
};

resource 'PICT' (14736) {
	"drill/14736.png"
};

resource 'PICT' (14801) {
	"drill/14801.png"
};

resource 'PICT' (14802) {
	"drill/14802.png"
};

resource 'PICT' (14803) {
	"drill/14803.png"
};

resource 'PICT' (14804) {
	"drill/14804.png"
};

resource 'PICT' (14805) {
	"drill/14805.png"
};

resource 'PICT' (14806) {
	"drill/14806.png"
};

resource 'PICT' (14831) {
	"drill/14831.png"
};

resource 'PICT' (14832) {
	"drill/14832.png"
};

resource 'PICT' (14833) {
	"drill/14833.png"
};

resource 'PICT' (14834) {
	"drill/14834.png"
};

resource 'PICT' (14835) {
	"drill/14835.png"
};

resource 'PICT' (14836) {
	"drill/14836.png"
};
