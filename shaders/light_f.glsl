uniform sampler2D shadowmap;
uniform vec2 light_pos;
uniform float light_power;
uniform float max_light_level;
uniform float min_radius;
uniform float max_radius;

in vec2 f_world_pos;

out vec4 color;

float LightFalloff(float distance)
{
	if (distance >= max_radius)
		return 0.0;
	if (distance <= min_radius)
		return 1.0;
	return (max_radius - distance) / (max_radius - min_radius);
}

void main()
{
	float shadow = texture(shadowmap, f_world_pos / 64.0).r;
	float light = min(light_power * LightFalloff(distance(f_world_pos, light_pos)), max_light_level) * (1.0 - shadow);
	color = vec4(light, light, light, 1.0);
}
