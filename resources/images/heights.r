# The clearance diagram of the mill tabs' heights (3800 to 3883, its thin parts 3803 and
# 3804) and the surface rapid-in switch faces (31702 off, 31703 on), drawn by
# heights/make_heights_images.py.

resource 'PICT' (3800) {
	"heights/3800.png"
};

resource 'PICT' (3801) {
	"heights/3801.png"
};

resource 'PICT' (3802) {
	"heights/3802.png"
};

resource 'PICT' (3803) {
	"heights/3803.png"
};

resource 'PICT' (3804) {
	"heights/3804.png"
};

resource 'PICT' (3805) {
	"heights/3805.png"
};

resource 'PICT' (3806) {
	"heights/3806.png"
};

resource 'PICT' (3807) {
	"heights/3807.png"
};

resource 'PICT' (3808) {
	"heights/3808.png"
};

resource 'PICT' (3809) {
	"heights/3809.png"
};

resource 'PICT' (3810) {
	"heights/3810.png"
};

resource 'PICT' (3811) {
	"heights/3811.png"
};

resource 'PICT' (3812) {
	"heights/3812.png"
};

resource 'PICT' (3813) {
	"heights/3813.png"
};

resource 'PICT' (3814) {
	"heights/3814.png"
};

resource 'PICT' (3815) {
	"heights/3815.png"
};

resource 'PICT' (3816) {
	"heights/3816.png"
};

resource 'PICT' (3817) {
	"heights/3817.png"
};

resource 'PICT' (3818) {
	"heights/3818.png"
};

resource 'PICT' (3819) {
	"heights/3819.png"
};

resource 'PICT' (3820) {
	"heights/3820.png"
};

resource 'PICT' (3821) {
	"heights/3821.png"
};

resource 'PICT' (3822) {
	"heights/3822.png"
};

resource 'PICT' (3823) {
	"heights/3823.png"
};

resource 'PICT' (3824) {
	"heights/3824.png"
};

resource 'PICT' (3825) {
	"heights/3825.png"
};

resource 'PICT' (3826) {
	"heights/3826.png"
};

resource 'PICT' (3827) {
	"heights/3827.png"
};

resource 'PICT' (3828) {
	"heights/3828.png"
};

resource 'PICT' (3829) {
	"heights/3829.png"
};

resource 'PICT' (3830) {
	"heights/3830.png"
};

resource 'PICT' (3831) {
	"heights/3831.png"
};

resource 'PICT' (3832) {
	"heights/3832.png"
};

resource 'PICT' (3833) {
	"heights/3833.png"
};

resource 'PICT' (3834) {
	"heights/3834.png"
};

resource 'PICT' (3835) {
	"heights/3835.png"
};

resource 'PICT' (3836) {
	"heights/3836.png"
};

resource 'PICT' (3837) {
	"heights/3837.png"
};

resource 'PICT' (3838) {
	"heights/3838.png"
};

resource 'PICT' (3839) {
	"heights/3839.png"
};

resource 'PICT' (3840) {
	"heights/3840.png"
};

resource 'PICT' (3841) {
	"heights/3841.png"
};

resource 'PICT' (3842) {
	"heights/3842.png"
};

resource 'PICT' (3843) {
	"heights/3843.png"
};

resource 'PICT' (3844) {
	"heights/3844.png"
};

resource 'PICT' (3845) {
	"heights/3845.png"
};

resource 'PICT' (3846) {
	"heights/3846.png"
};

resource 'PICT' (3847) {
	"heights/3847.png"
};

resource 'PICT' (3848) {
	"heights/3848.png"
};

resource 'PICT' (3849) {
	"heights/3849.png"
};

resource 'PICT' (3850) {
	"heights/3850.png"
};

resource 'PICT' (3851) {
	"heights/3851.png"
};

resource 'PICT' (3852) {
	"heights/3852.png"
};

resource 'PICT' (3853) {
	"heights/3853.png"
};

resource 'PICT' (3854) {
	"heights/3854.png"
};

resource 'PICT' (3855) {
	"heights/3855.png"
};

resource 'PICT' (3856) {
	"heights/3856.png"
};

resource 'PICT' (3857) {
	"heights/3857.png"
};

resource 'PICT' (3858) {
	"heights/3858.png"
};

resource 'PICT' (3859) {
	"heights/3859.png"
};

resource 'PICT' (3860) {
	"heights/3860.png"
};

resource 'PICT' (3861) {
	"heights/3861.png"
};

resource 'PICT' (3862) {
	"heights/3862.png"
};

resource 'PICT' (3863) {
	"heights/3863.png"
};

resource 'PICT' (3864) {
	"heights/3864.png"
};

resource 'PICT' (3865) {
	"heights/3865.png"
};

resource 'PICT' (3866) {
	"heights/3866.png"
};

resource 'PICT' (3867) {
	"heights/3867.png"
};

resource 'PICT' (3868) {
	"heights/3868.png"
};

resource 'PICT' (3869) {
	"heights/3869.png"
};

resource 'PICT' (3870) {
	"heights/3870.png"
};

resource 'PICT' (3871) {
	"heights/3871.png"
};

resource 'PICT' (3872) {
	"heights/3872.png"
};

resource 'PICT' (3873) {
	"heights/3873.png"
};

resource 'PICT' (3874) {
	"heights/3874.png"
};

resource 'PICT' (3875) {
	"heights/3875.png"
};

resource 'PICT' (3876) {
	"heights/3876.png"
};

resource 'PICT' (3877) {
	"heights/3877.png"
};

resource 'PICT' (3878) {
	"heights/3878.png"
};

resource 'PICT' (3879) {
	"heights/3879.png"
};

resource 'PICT' (3880) {
	"heights/3880.png"
};

resource 'PICT' (3881) {
	"heights/3881.png"
};

resource 'PICT' (3882) {
	"heights/3882.png"
};

resource 'PICT' (3883) {
	"heights/3883.png"
};

resource 'PICT' (31702) {
	"heights/31702.png"
};

resource 'PICT' (31703) {
	"heights/31703.png"
};
