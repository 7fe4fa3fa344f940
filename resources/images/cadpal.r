# The CAD palette's pictures (window 10), each with its pressed form (id + 100) where the
# palette asks for one; drawn by cadpal/make_cadpal_images.py.
resource 'PICT' (316) {
	"cadpal/p316.png"
};

resource 'PICT' (317) {
	"cadpal/p317.png"
};

resource 'PICT' (318) {
	"cadpal/p318.png"
};

resource 'PICT' (319) {
	"cadpal/p319.png"
};

resource 'PICT' (320) {
	"cadpal/p320.png"
};

resource 'PICT' (321) {
	"cadpal/p321.png"
};

resource 'PICT' (322) {
	"cadpal/p322.png"
};

resource 'PICT' (323) {
	"cadpal/p323.png"
};

resource 'PICT' (324) {
	"cadpal/p324.png"
};

resource 'PICT' (325) {
	"cadpal/p325.png"
};

resource 'PICT' (326) {
	"cadpal/p326.png"
};

resource 'PICT' (327) {
	"cadpal/p327.png"
};

resource 'PICT' (328) {
	"cadpal/p328.png"
};

resource 'PICT' (329) {
	"cadpal/p329.png"
};

resource 'PICT' (330) {
	"cadpal/p330.png"
};

resource 'PICT' (331) {
	"cadpal/p331.png"
};

resource 'PICT' (332) {
	"cadpal/p332.png"
};

resource 'PICT' (333) {
	"cadpal/p333.png"
};

resource 'PICT' (334) {
	"cadpal/p334.png"
};

resource 'PICT' (335) {
	"cadpal/p335.png"
};

resource 'PICT' (336) {
	"cadpal/p336.png"
};

resource 'PICT' (337) {
	"cadpal/p337.png"
};

resource 'PICT' (338) {
	"cadpal/p338.png"
};

resource 'PICT' (339) {
	"cadpal/p339.png"
};

resource 'PICT' (340) {
	"cadpal/p340.png"
};

resource 'PICT' (341) {
	"cadpal/p341.png"
};

resource 'PICT' (342) {
	"cadpal/p342.png"
};

resource 'PICT' (343) {
	"cadpal/p343.png"
};

resource 'PICT' (344) {
	"cadpal/p344.png"
};

resource 'PICT' (345) {
	"cadpal/p345.png"
};

resource 'PICT' (346) {
	"cadpal/p346.png"
};

resource 'PICT' (347) {
	"cadpal/p347.png"
};

resource 'PICT' (348) {
	"cadpal/p348.png"
};

resource 'PICT' (349) {
	"cadpal/p349.png"
};

resource 'PICT' (350) {
	"cadpal/p350.png"
};

resource 'PICT' (351) {
	"cadpal/p351.png"
};

resource 'PICT' (352) {
	"cadpal/p352.png"
};

resource 'PICT' (353) {
	"cadpal/p353.png"
};

resource 'PICT' (354) {
	"cadpal/p354.png"
};

resource 'PICT' (355) {
	"cadpal/p355.png"
};

resource 'PICT' (356) {
	"cadpal/p356.png"
};

resource 'PICT' (357) {
	"cadpal/p357.png"
};

resource 'PICT' (358) {
	"cadpal/p358.png"
};

resource 'PICT' (416) {
	"cadpal/p416.png"
};

resource 'PICT' (417) {
	"cadpal/p417.png"
};

resource 'PICT' (418) {
	"cadpal/p418.png"
};

resource 'PICT' (419) {
	"cadpal/p419.png"
};

resource 'PICT' (420) {
	"cadpal/p420.png"
};

resource 'PICT' (421) {
	"cadpal/p421.png"
};

resource 'PICT' (422) {
	"cadpal/p422.png"
};

resource 'PICT' (423) {
	"cadpal/p423.png"
};

resource 'PICT' (424) {
	"cadpal/p424.png"
};

resource 'PICT' (425) {
	"cadpal/p425.png"
};

resource 'PICT' (426) {
	"cadpal/p426.png"
};

resource 'PICT' (427) {
	"cadpal/p427.png"
};

resource 'PICT' (428) {
	"cadpal/p428.png"
};

resource 'PICT' (429) {
	"cadpal/p429.png"
};

resource 'PICT' (430) {
	"cadpal/p430.png"
};

resource 'PICT' (431) {
	"cadpal/p431.png"
};

resource 'PICT' (432) {
	"cadpal/p432.png"
};

resource 'PICT' (433) {
	"cadpal/p433.png"
};

resource 'PICT' (434) {
	"cadpal/p434.png"
};

resource 'PICT' (435) {
	"cadpal/p435.png"
};

resource 'PICT' (436) {
	"cadpal/p436.png"
};

resource 'PICT' (437) {
	"cadpal/p437.png"
};

resource 'PICT' (438) {
	"cadpal/p438.png"
};

resource 'PICT' (439) {
	"cadpal/p439.png"
};

resource 'PICT' (440) {
	"cadpal/p440.png"
};

resource 'PICT' (441) {
	"cadpal/p441.png"
};

resource 'PICT' (442) {
	"cadpal/p442.png"
};

resource 'PICT' (443) {
	"cadpal/p443.png"
};

resource 'PICT' (444) {
	"cadpal/p444.png"
};

resource 'PICT' (445) {
	"cadpal/p445.png"
};

resource 'PICT' (446) {
	"cadpal/p446.png"
};

resource 'PICT' (448) {
	"cadpal/p448.png"
};

resource 'PICT' (449) {
	"cadpal/p449.png"
};

resource 'PICT' (456) {
	"cadpal/p456.png"
};

resource 'PICT' (457) {
	"cadpal/p457.png"
};

resource 'PICT' (458) {
	"cadpal/p458.png"
};

resource 'PICT' (16050) {
	"cadpal/p16050.png"
};

resource 'PICT' (19066) {
	"cadpal/p19066.png"
};

resource 'PICT' (19166) {
	"cadpal/p19166.png"
};

resource 'PICT' (27001) {
	"cadpal/p27001.png"
};

resource 'PICT' (27002) {
	"cadpal/p27002.png"
};

resource 'PICT' (27003) {
	"cadpal/p27003.png"
};

resource 'PICT' (27004) {
	"cadpal/p27004.png"
};

resource 'PICT' (27005) {
	"cadpal/p27005.png"
};

resource 'PICT' (27006) {
	"cadpal/p27006.png"
};

resource 'PICT' (27007) {
	"cadpal/p27007.png"
};

resource 'PICT' (27008) {
	"cadpal/p27008.png"
};

resource 'PICT' (27009) {
	"cadpal/p27009.png"
};

resource 'PICT' (27010) {
	"cadpal/p27010.png"
};

resource 'PICT' (27011) {
	"cadpal/p27011.png"
};

resource 'PICT' (27012) {
	"cadpal/p27012.png"
};

resource 'PICT' (27013) {
	"cadpal/p27013.png"
};

resource 'PICT' (27014) {
	"cadpal/p27014.png"
};

resource 'PICT' (27015) {
	"cadpal/p27015.png"
};

resource 'PICT' (27016) {
	"cadpal/p27016.png"
};

resource 'PICT' (27017) {
	"cadpal/p27017.png"
};

resource 'PICT' (27018) {
	"cadpal/p27018.png"
};

resource 'PICT' (27019) {
	"cadpal/p27019.png"
};

resource 'PICT' (27020) {
	"cadpal/p27020.png"
};

resource 'PICT' (27101) {
	"cadpal/p27101.png"
};

resource 'PICT' (27102) {
	"cadpal/p27102.png"
};

resource 'PICT' (27103) {
	"cadpal/p27103.png"
};

resource 'PICT' (27104) {
	"cadpal/p27104.png"
};

resource 'PICT' (27105) {
	"cadpal/p27105.png"
};

resource 'PICT' (27106) {
	"cadpal/p27106.png"
};

resource 'PICT' (27107) {
	"cadpal/p27107.png"
};

resource 'PICT' (27108) {
	"cadpal/p27108.png"
};

resource 'PICT' (27109) {
	"cadpal/p27109.png"
};

resource 'PICT' (27110) {
	"cadpal/p27110.png"
};

resource 'PICT' (27111) {
	"cadpal/p27111.png"
};

resource 'PICT' (27112) {
	"cadpal/p27112.png"
};

resource 'PICT' (27113) {
	"cadpal/p27113.png"
};

resource 'PICT' (27114) {
	"cadpal/p27114.png"
};

resource 'PICT' (27115) {
	"cadpal/p27115.png"
};

resource 'PICT' (27116) {
	"cadpal/p27116.png"
};

resource 'PICT' (27117) {
	"cadpal/p27117.png"
};

resource 'PICT' (27118) {
	"cadpal/p27118.png"
};

resource 'PICT' (27119) {
	"cadpal/p27119.png"
};

resource 'PICT' (27120) {
	"cadpal/p27120.png"
};

resource 'PICT' (29401) {
	"cadpal/p29401.png"
};

resource 'PICT' (29402) {
	"cadpal/p29402.png"
};

resource 'PICT' (29403) {
	"cadpal/p29403.png"
};

resource 'PICT' (29404) {
	"cadpal/p29404.png"
};

resource 'PICT' (29405) {
	"cadpal/p29405.png"
};

resource 'PICT' (29406) {
	"cadpal/p29406.png"
};

resource 'PICT' (29407) {
	"cadpal/p29407.png"
};

resource 'PICT' (29408) {
	"cadpal/p29408.png"
};

resource 'PICT' (29409) {
	"cadpal/p29409.png"
};

resource 'PICT' (29410) {
	"cadpal/p29410.png"
};

resource 'PICT' (29411) {
	"cadpal/p29411.png"
};

resource 'PICT' (29412) {
	"cadpal/p29412.png"
};

resource 'PICT' (29413) {
	"cadpal/p29413.png"
};

resource 'PICT' (29414) {
	"cadpal/p29414.png"
};

resource 'PICT' (29415) {
	"cadpal/p29415.png"
};

resource 'PICT' (29416) {
	"cadpal/p29416.png"
};

resource 'PICT' (29417) {
	"cadpal/p29417.png"
};

resource 'PICT' (29418) {
	"cadpal/p29418.png"
};

resource 'PICT' (29419) {
	"cadpal/p29419.png"
};

resource 'PICT' (29420) {
	"cadpal/p29420.png"
};

resource 'PICT' (29501) {
	"cadpal/p29501.png"
};

resource 'PICT' (29502) {
	"cadpal/p29502.png"
};

resource 'PICT' (29503) {
	"cadpal/p29503.png"
};

resource 'PICT' (29504) {
	"cadpal/p29504.png"
};

resource 'PICT' (29505) {
	"cadpal/p29505.png"
};

resource 'PICT' (29506) {
	"cadpal/p29506.png"
};

resource 'PICT' (29507) {
	"cadpal/p29507.png"
};

resource 'PICT' (29508) {
	"cadpal/p29508.png"
};

resource 'PICT' (29509) {
	"cadpal/p29509.png"
};

resource 'PICT' (29510) {
	"cadpal/p29510.png"
};

resource 'PICT' (29511) {
	"cadpal/p29511.png"
};

resource 'PICT' (29512) {
	"cadpal/p29512.png"
};

resource 'PICT' (29513) {
	"cadpal/p29513.png"
};

resource 'PICT' (29514) {
	"cadpal/p29514.png"
};

resource 'PICT' (29515) {
	"cadpal/p29515.png"
};

resource 'PICT' (29516) {
	"cadpal/p29516.png"
};

resource 'PICT' (29517) {
	"cadpal/p29517.png"
};

resource 'PICT' (29518) {
	"cadpal/p29518.png"
};

resource 'PICT' (29519) {
	"cadpal/p29519.png"
};

resource 'PICT' (29520) {
	"cadpal/p29520.png"
};

resource 'PICT' (29601) {
	"cadpal/p29601.png"
};

resource 'PICT' (29602) {
	"cadpal/p29602.png"
};

resource 'PICT' (29603) {
	"cadpal/p29603.png"
};

resource 'PICT' (29604) {
	"cadpal/p29604.png"
};

resource 'PICT' (29605) {
	"cadpal/p29605.png"
};

resource 'PICT' (29606) {
	"cadpal/p29606.png"
};

resource 'PICT' (29607) {
	"cadpal/p29607.png"
};

resource 'PICT' (29608) {
	"cadpal/p29608.png"
};

resource 'PICT' (29609) {
	"cadpal/p29609.png"
};

resource 'PICT' (29610) {
	"cadpal/p29610.png"
};

resource 'PICT' (29611) {
	"cadpal/p29611.png"
};

resource 'PICT' (29612) {
	"cadpal/p29612.png"
};

resource 'PICT' (29613) {
	"cadpal/p29613.png"
};

resource 'PICT' (29614) {
	"cadpal/p29614.png"
};

resource 'PICT' (29615) {
	"cadpal/p29615.png"
};

resource 'PICT' (29616) {
	"cadpal/p29616.png"
};

resource 'PICT' (29617) {
	"cadpal/p29617.png"
};

resource 'PICT' (29618) {
	"cadpal/p29618.png"
};

resource 'PICT' (29619) {
	"cadpal/p29619.png"
};

resource 'PICT' (29620) {
	"cadpal/p29620.png"
};

resource 'PICT' (29621) {
	"cadpal/p29621.png"
};

resource 'PICT' (29622) {
	"cadpal/p29622.png"
};

resource 'PICT' (29623) {
	"cadpal/p29623.png"
};

resource 'PICT' (29624) {
	"cadpal/p29624.png"
};

resource 'PICT' (29625) {
	"cadpal/p29625.png"
};

resource 'PICT' (29626) {
	"cadpal/p29626.png"
};

resource 'PICT' (29627) {
	"cadpal/p29627.png"
};

resource 'PICT' (29628) {
	"cadpal/p29628.png"
};

resource 'PICT' (29629) {
	"cadpal/p29629.png"
};

resource 'PICT' (29630) {
	"cadpal/p29630.png"
};

resource 'PICT' (29631) {
	"cadpal/p29631.png"
};

resource 'PICT' (29632) {
	"cadpal/p29632.png"
};

resource 'PICT' (29633) {
	"cadpal/p29633.png"
};

resource 'PICT' (29634) {
	"cadpal/p29634.png"
};

resource 'PICT' (29635) {
	"cadpal/p29635.png"
};

resource 'PICT' (29636) {
	"cadpal/p29636.png"
};

resource 'PICT' (29637) {
	"cadpal/p29637.png"
};

resource 'PICT' (29638) {
	"cadpal/p29638.png"
};

resource 'PICT' (29639) {
	"cadpal/p29639.png"
};

resource 'PICT' (29640) {
	"cadpal/p29640.png"
};

resource 'PICT' (29641) {
	"cadpal/p29641.png"
};

resource 'PICT' (29642) {
	"cadpal/p29642.png"
};

resource 'PICT' (29643) {
	"cadpal/p29643.png"
};

resource 'PICT' (29644) {
	"cadpal/p29644.png"
};

resource 'PICT' (29645) {
	"cadpal/p29645.png"
};

resource 'PICT' (29646) {
	"cadpal/p29646.png"
};

resource 'PICT' (29647) {
	"cadpal/p29647.png"
};

resource 'PICT' (29648) {
	"cadpal/p29648.png"
};

resource 'PICT' (29649) {
	"cadpal/p29649.png"
};

resource 'PICT' (29650) {
	"cadpal/p29650.png"
};

resource 'PICT' (29651) {
	"cadpal/p29651.png"
};

resource 'PICT' (29652) {
	"cadpal/p29652.png"
};

resource 'PICT' (29653) {
	"cadpal/p29653.png"
};

resource 'PICT' (29654) {
	"cadpal/p29654.png"
};

resource 'PICT' (29655) {
	"cadpal/p29655.png"
};

resource 'PICT' (29656) {
	"cadpal/p29656.png"
};

resource 'PICT' (29657) {
	"cadpal/p29657.png"
};

resource 'PICT' (29658) {
	"cadpal/p29658.png"
};

resource 'PICT' (29659) {
	"cadpal/p29659.png"
};

resource 'PICT' (29660) {
	"cadpal/p29660.png"
};

resource 'PICT' (29701) {
	"cadpal/p29701.png"
};

resource 'PICT' (29702) {
	"cadpal/p29702.png"
};

resource 'PICT' (29703) {
	"cadpal/p29703.png"
};

resource 'PICT' (29704) {
	"cadpal/p29704.png"
};

resource 'PICT' (29705) {
	"cadpal/p29705.png"
};

resource 'PICT' (29706) {
	"cadpal/p29706.png"
};

resource 'PICT' (29707) {
	"cadpal/p29707.png"
};

resource 'PICT' (29708) {
	"cadpal/p29708.png"
};

resource 'PICT' (29709) {
	"cadpal/p29709.png"
};

resource 'PICT' (29710) {
	"cadpal/p29710.png"
};

resource 'PICT' (29711) {
	"cadpal/p29711.png"
};

resource 'PICT' (29712) {
	"cadpal/p29712.png"
};

resource 'PICT' (29713) {
	"cadpal/p29713.png"
};

resource 'PICT' (29714) {
	"cadpal/p29714.png"
};

resource 'PICT' (29715) {
	"cadpal/p29715.png"
};

resource 'PICT' (29716) {
	"cadpal/p29716.png"
};

resource 'PICT' (29717) {
	"cadpal/p29717.png"
};

resource 'PICT' (29718) {
	"cadpal/p29718.png"
};

resource 'PICT' (29719) {
	"cadpal/p29719.png"
};

resource 'PICT' (29720) {
	"cadpal/p29720.png"
};

resource 'PICT' (29721) {
	"cadpal/p29721.png"
};

resource 'PICT' (29722) {
	"cadpal/p29722.png"
};

resource 'PICT' (29723) {
	"cadpal/p29723.png"
};

resource 'PICT' (29724) {
	"cadpal/p29724.png"
};

resource 'PICT' (29725) {
	"cadpal/p29725.png"
};

resource 'PICT' (29726) {
	"cadpal/p29726.png"
};

resource 'PICT' (29727) {
	"cadpal/p29727.png"
};

resource 'PICT' (29728) {
	"cadpal/p29728.png"
};

resource 'PICT' (29729) {
	"cadpal/p29729.png"
};

resource 'PICT' (29730) {
	"cadpal/p29730.png"
};

resource 'PICT' (29731) {
	"cadpal/p29731.png"
};

resource 'PICT' (29732) {
	"cadpal/p29732.png"
};

resource 'PICT' (29733) {
	"cadpal/p29733.png"
};

resource 'PICT' (29734) {
	"cadpal/p29734.png"
};

resource 'PICT' (29735) {
	"cadpal/p29735.png"
};

resource 'PICT' (29736) {
	"cadpal/p29736.png"
};

resource 'PICT' (29737) {
	"cadpal/p29737.png"
};

resource 'PICT' (29738) {
	"cadpal/p29738.png"
};

resource 'PICT' (29739) {
	"cadpal/p29739.png"
};

resource 'PICT' (29740) {
	"cadpal/p29740.png"
};

resource 'PICT' (29741) {
	"cadpal/p29741.png"
};

resource 'PICT' (29742) {
	"cadpal/p29742.png"
};

resource 'PICT' (29743) {
	"cadpal/p29743.png"
};

resource 'PICT' (29744) {
	"cadpal/p29744.png"
};

resource 'PICT' (29745) {
	"cadpal/p29745.png"
};

resource 'PICT' (29746) {
	"cadpal/p29746.png"
};

resource 'PICT' (29747) {
	"cadpal/p29747.png"
};

resource 'PICT' (29748) {
	"cadpal/p29748.png"
};

resource 'PICT' (29749) {
	"cadpal/p29749.png"
};

resource 'PICT' (29750) {
	"cadpal/p29750.png"
};

resource 'PICT' (29751) {
	"cadpal/p29751.png"
};

resource 'PICT' (29752) {
	"cadpal/p29752.png"
};

resource 'PICT' (29753) {
	"cadpal/p29753.png"
};

resource 'PICT' (29754) {
	"cadpal/p29754.png"
};

resource 'PICT' (29755) {
	"cadpal/p29755.png"
};

resource 'PICT' (29756) {
	"cadpal/p29756.png"
};

resource 'PICT' (29757) {
	"cadpal/p29757.png"
};

resource 'PICT' (29758) {
	"cadpal/p29758.png"
};

resource 'PICT' (29759) {
	"cadpal/p29759.png"
};

resource 'PICT' (29760) {
	"cadpal/p29760.png"
};

resource 'PICT' (29821) {
	"cadpal/p29821.png"
};

resource 'PICT' (29822) {
	"cadpal/p29822.png"
};

resource 'PICT' (29823) {
	"cadpal/p29823.png"
};

resource 'PICT' (29824) {
	"cadpal/p29824.png"
};

resource 'PICT' (29825) {
	"cadpal/p29825.png"
};

resource 'PICT' (29826) {
	"cadpal/p29826.png"
};

resource 'PICT' (29827) {
	"cadpal/p29827.png"
};

resource 'PICT' (29828) {
	"cadpal/p29828.png"
};

resource 'PICT' (29829) {
	"cadpal/p29829.png"
};

